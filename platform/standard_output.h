// Writing straight to standard output or standard error, past the screen: the failure report, the
// end of a run, the command line's usage.
#pragma once

#include <string_view>

namespace platform {

// Each writes every byte (a closed or full stream loses them without a word: there is nowhere
// left to tell).
void write_standard_output(std::string_view bytes);
void write_standard_error(std::string_view bytes);

}  // namespace platform
