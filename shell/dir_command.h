// DIR: the listing of a directory, or of the entries matching a name or pattern.
#pragma once

#include <string>
#include <vector>

#include "dosfs/drives.h"
#include "shell/output.h"

namespace shell {

// Runs DIR with the words after its name; the exit status (0 when something was listed).
int run_dir(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out);

}  // namespace shell
