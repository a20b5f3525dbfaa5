// Which reply-editor key a typed character stands for: the control characters with their
// PC meanings, and typed Unicode in code page 437.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace platform {

// The key of a control character 0 to 31, as a terminal or a redirected standard input gives it:
// the editing keys, the ordinary control characters as characters, any other a beep.
Key control_key(std::uint8_t byte);

// A character as the terminal delivered it (already decoded from UTF-8).
Key key_from_character(char32_t character);

}  // namespace platform
