// Where COPY puts a copy: the one rule that the interpreter copies by and that quilldock's journal
// records before the copy is made, so that the two never differ.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/drives.h"

namespace platform {

struct CopyDestination {
  // DOS's message when COPY refuses the destination ("Path not found", "Access denied"), else "".
  std::string refusal;
  std::filesystem::path target;  // the host path that the copy is written to
  std::string dos_name;          // the copy's DOS name; "" for a new file named as typed
};

// For a copy of the host file `source` to `destination`, resolved from the name as typed
// (`typed`, "" for the current directory): into a folder under the source's DOS name, onto the
// entry that already holds that name there, else onto the file named. `typed` ending in a
// separator names a folder, which must be one. A file that holds the DOS name only as an alias
// is never replaced: the name stands for whichever long name holds it.
CopyDestination copy_destination(const std::filesystem::path& source, const Resolution& destination,
                                 std::string_view typed);

}  // namespace platform
