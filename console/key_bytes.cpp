#include "console/key_bytes.h"

#include "platform/key_decoding.h"

namespace console {

platform::Key key_of_byte(std::uint8_t byte) {
  if (byte < 32) return platform::control_key(byte);
  return platform::Key{platform::KeyKind::character, byte, 0};  // 127 too: a character, as it came
}

}  // namespace console
