// Writing straight to standard output, past the screen: the failure report and the end of a run.
#pragma once

#include <string_view>

namespace platform {

// Writes every byte (a closed or full standard output loses them without a word: there is
// nowhere left to tell).
void write_standard_output(std::string_view bytes);

}  // namespace platform
