// COPY of one file to a file or into a directory, with DOS's messages.
#pragma once

#include <string>
#include <vector>

#include "dosfs/drives.h"
#include "shell/output.h"

namespace shell {

// Runs COPY with the words after its name; the exit status (0 when the file was copied).
int run_copy(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out);

}  // namespace shell
