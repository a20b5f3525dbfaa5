// quilldock's state folder: ${XDG_STATE_HOME:-$HOME/.local/state}/quilldock, which holds what the
// programs keep between runs (the DOS aliases of host names, the run journal) and never a drive.
#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// XDG_STATE_HOME counts only when it is an absolute path, as the XDG rules say; nothing when
// neither it nor an absolute HOME is set.
std::optional<std::filesystem::path> state_folder();

}  // namespace platform
