// Where COPY puts a copy: the one rule that the interpreter copies by and that quilldock's journal
// records before the copy is made, so that the two never differ.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "dosfs/drives.h"

namespace dosfs {

struct CopyDestination {
  // DOS's message when COPY refuses the destination ("Path not found", "Access denied"), else "".
  std::string refusal;
  std::filesystem::path target;  // the host path that the copy is written to
  // The file that gets the copy's bytes: the target, or the file that a link there leads to.
  std::filesystem::path written;
  std::string dos_name;  // the copy's DOS name
  bool renamed = false;  // dos_name is a plain name made for it, not the source's own
};

// For a copy of the host file `source` to `destination`, resolved from the name as typed
// (`typed`, "" for the current directory): into a folder under the source's DOS name, onto the
// entry that already holds that name there, else onto the file named. `typed` ending in a
// separator names a folder, which must be one. A file that holds the DOS name only as an alias
// is never replaced: the name stands for whichever long name holds it.
//
// A copy never writes a host name that another entry of the folder holds as its DOS name, ours or
// the board's emulator's, which gives long host names "~" aliases of its own in the order the
// host lists the folder, and re-aliases a real "NEWGAM~1.ZIP" when long names of its stem stand
// beside it. So a source whose DOS name has a "~", going into a folder that holds any host name
// other than an upper-case 8.3 name, is copied under a plain 8.3 name without "~" (`renamed`):
// the first letters and digits of its host name, its extension, and a number at the end where
// needed to be free, case-blind, in the folder. COPY refuses when none can be made. In a folder
// of upper-case 8.3 names only, no entry has an alias, and the name is written as it stands.
CopyDestination copy_destination(const std::filesystem::path& source, const Resolution& destination,
                                 std::string_view typed);

}  // namespace dosfs
