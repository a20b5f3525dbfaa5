// The keys that the bytes of a redirected standard input stand for.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace console {

// CR is Enter, LF the ignored line feed, the editing control characters their keys, the
// ordinary control characters and bytes 32 to 255 characters; any other byte beeps.
platform::Key key_of_byte(std::uint8_t byte);

}  // namespace console
