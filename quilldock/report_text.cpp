#include "quilldock/report_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace quilldock {

namespace {

// The length of the UTF-8 character at the start of `bytes` when it is a well-formed one from
// U+00A0 on (no control of the C1 range, no overlong or surrogate form); else 0.
std::size_t printable_utf8_length(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  std::size_t length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : byte(0) >= 0xC2 ? 2 : 0;
  if (length == 0 || length > bytes.size() || byte(0) > 0xF4) return 0;
  char32_t code = byte(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string report_for_terminal(std::string_view report) {
  std::string shown;
  shown.reserve(report.size());
  for (std::size_t at = 0; at < report.size();) {
    auto byte = static_cast<std::uint8_t>(report[at]);
    if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
      shown += report[at++];
    } else if (std::size_t length = byte >= 0x80 ? printable_utf8_length(report.substr(at)) : 0) {
      shown.append(report, at, length);
      at += length;
    } else {
      platform::append_glyph_utf8(shown, byte);
      ++at;
    }
  }
  return shown;
}

}  // namespace quilldock
