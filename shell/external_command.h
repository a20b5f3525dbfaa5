// Any command that is not built in: an outside program, started with an argument vector (never
// through a host shell) in which DOS paths are given as host paths.
#pragma once

#include <string>
#include <vector>

#include "dosfs/drives.h"
#include "shell/output.h"

namespace shell {

// The arguments as the host program gets them: a DOS path (a drive letter or a backslash) names a
// file and becomes its host path, which begins with "/" so that no program takes it for an option.
// Every other word, a switch such as "-c" above all, passes as typed, whatever files lie about.
std::vector<std::string> host_arguments(const dosfs::Drives& drives, const std::vector<std::string>& words);

// Runs the program named by words[0]; its exit status, or "Bad command or file name" and 1.
int run_external(const dosfs::Drives& drives, const std::vector<std::string>& words, Output& out);

}  // namespace shell
