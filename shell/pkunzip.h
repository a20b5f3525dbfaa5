// PKUNZIP -c over Info-ZIP unzip: the members of a ZIP archive that match DOS patterns, written to
// standard output, each after a line naming it. Nothing is ever written to disk.
//
// What it writes, every line ended by CR LF:
//   Searching ZIP: NEWGAME.ZIP
//    Extracting: FILE_ID.DIZ
//   ...the member's bytes, and a line end when they do not end with one...
#pragma once

#include <string>
#include <vector>

namespace shell {

// Runs PKUNZIP with its arguments (after the program's name); the exit status: 0 when every
// matching member was written, 1 when none matched, 2 for a missing or unreadable archive, 3 for
// an option other than -c, 4 when unzip could not be started.
int run_pkunzip(const std::vector<std::string>& arguments);

}  // namespace shell
