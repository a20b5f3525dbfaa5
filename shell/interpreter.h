// One command line run the way the DOS interpreter ran it under /C.
#pragma once

#include <string_view>

#include "dosfs/drives.h"

namespace shell {

// Splits the line, opens its redirection ("File creation error" and nothing run when it cannot),
// runs DIR, COPY, TYPE or an outside program; the command's exit status.
int run_command_line(const dosfs::Drives& drives, std::string_view line);

}  // namespace shell
