// Starting a helper program (argument vector, never a host shell) and reading what it writes.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct CaptureEnd {
  bool started = false;
  int status = 0;  // the exit code, or 128 plus the signal that ended it
};

// Runs the program with standard input /dev/null, its standard output handed chunk by chunk to
// `output`, and its error output kept or sent to /dev/null; waits for it.
CaptureEnd run_capturing(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::function<void(std::string_view)>& output, bool keep_errors);

}  // namespace shell
