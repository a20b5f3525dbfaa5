// VIEWDIZ KIND ARCHIVE [PATTERN...]: the description members of an archive of another kind than
// ZIP or ARJ, written to the screen as PKUNZIP -c writes a ZIP's, through the Debian reader of
// that kind (a tar, plain or gzip'd, by our own reader); nothing is ever written to disk. The
// pattern is FILE_ID.DIZ when none is given, member names matched case-blind. What it writes,
// every line ended by CR LF:
//   Searching LZH: TOOLS.LZH
//    Extracting: FILE_ID.DIZ
//   ...the member's bytes, and a line end when they do not end with one...
// A member that is no ordinary file, an encrypted one, and one the reader does not give out are
// reported in their place ("LZH: encrypted, not shown ... - NAME"); a missing reader is one line
// ("LZH: no reader installed (apt-get install unar)").
#pragma once

#include <string>
#include <vector>

#include "dosfs/drives.h"
#include "shell/output.h"

namespace shell {

// The exit status: 0 when every matching member was shown, 1 when none matched, 2 for a missing,
// damaged or unreadable archive or a member not shown, 3 for an unknown kind, 4 when the reader
// is not installed or could not be started; 128 plus the signal of a stop that ended it.
int run_viewdiz(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out);

}  // namespace shell
