// Names as typed on the command line made full DOS paths, and found on the host through the drives.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dosfs/drives.h"

namespace shell {

// True when the text names a drive ("C:...") or holds a backslash: a DOS path, not a plain word.
bool is_dos_path(std::string_view text);

// The full DOS path of a name as typed: "C:\X" as it stands, "\X" on the current drive, "X" in the
// current directory, "C:X" in drive C's current directory; the drive letter in upper case and "/"
// made "\". Nothing when the name needs a current drive and there is none.
std::optional<std::string> full_dos_path(std::string_view typed, std::optional<char> current_drive,
                                         const std::function<std::string(char)>& current_directory);

struct Located {
  std::string dos_path;  // the full DOS path (empty when no drive could be named)
  dosfs::Resolution where;
};

// A typed name made full by the drives' current places and resolved to the host.
Located locate(const dosfs::Drives& drives, std::string_view typed);

}  // namespace shell
