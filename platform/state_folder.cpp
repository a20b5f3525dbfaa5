#include "platform/state_folder.h"

#include <cstdlib>

namespace platform {

std::optional<std::filesystem::path> state_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "quilldock";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "state" / "quilldock";
  return std::nullopt;
}

}  // namespace platform
