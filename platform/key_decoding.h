// Which reply-editor key a typed character stands for: the control characters with their
// PC meanings, and typed Unicode in code page 437.
#pragma once

#include "platform/keys.h"

namespace platform {

// A character as the terminal delivered it (already decoded from UTF-8).
Key key_from_character(char32_t character);

}  // namespace platform
