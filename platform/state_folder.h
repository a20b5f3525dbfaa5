// quilldock's state folder: ${XDG_STATE_HOME:-$HOME/.local/state}/quilldock, which holds what the
// programs keep between runs (the DOS aliases of host names, the run journal) and never a drive.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_service.h"

namespace platform {

// XDG_STATE_HOME counts only when it is an absolute path, as the XDG rules say; nothing when
// neither it nor an absolute HOME is set.
std::optional<std::filesystem::path> state_folder();

// Why an entry of the state folder cannot be taken as this user's own: "" when it belongs to
// the user the program runs as (root too) and nobody else may write it, or when it is missing.
// What the programs do on the strength of such a folder (take a run back) must not be in
// another user's hands, as a shared XDG_STATE_HOME would put it. `follow`: a link is judged by
// what it names (a link itself is refused where the program never makes one).
std::string foreign_entry(FileService& files, const std::filesystem::path& path, bool follow);

}  // namespace platform
