// TYPE: a file's bytes up to its first Ctrl-Z, the DOS end-of-file mark.
#pragma once

#include <string>
#include <vector>

#include "dosfs/drives.h"
#include "shell/output.h"

namespace shell {

int run_type(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out);

}  // namespace shell
