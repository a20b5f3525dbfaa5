// A program's entry point: the console set up, the main sequence run, and the one end of a run.
#pragma once

#include <string_view>

namespace console {

// Runs the main sequence, then the normal end. A failure writes the failure report naming the
// module (eight characters, "TANGENT7" or "TOLLSUM "); every way out runs the end sequence.
// Returns the exit status: 0, the error number after a failure, 130 after a break,
// 128 plus the signal number after a stop from outside.
int run_program(std::string_view module_name, void (*main_sequence)());

// The normal end, from inside the main sequence; never returns.
[[noreturn]] void end_program();

}  // namespace console
