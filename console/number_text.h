// The printed form of a single-precision number: sign character and body, at most 7 digits.
#pragma once

#include "console/text.h"

namespace console {

// " 5", "-2.5", " .3333333", " 1.234568E+07"; print_item adds the trailing blank.
Text number_text(float value);

}  // namespace console
