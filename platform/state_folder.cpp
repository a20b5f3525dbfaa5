#include "platform/state_folder.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {

const std::optional<std::filesystem::path>& state_folder() {
  // Asked for at every kept-name lookup: the path is made anew only when the variables change.
  static std::optional<std::filesystem::path> folder;
  static std::string named_by;  // XDG_STATE_HOME and HOME as they were, each ended by a NUL
  static bool made = false;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string_view state_now = state != nullptr ? state : "", home_now = home != nullptr ? home : "";
  std::string_view was = named_by;
  if (made && was.size() == state_now.size() + home_now.size() + 2 && was.starts_with(state_now) &&
      was[state_now.size()] == '\0' && was.substr(state_now.size() + 1).starts_with(home_now))
    return folder;
  made = true;
  named_by = std::string(state_now) + '\0' + std::string(home_now) + '\0';
  if (state_now.starts_with('/'))
    folder = std::filesystem::path(state_now) / "quilldock";
  else if (home_now.starts_with('/'))
    folder = std::filesystem::path(home_now) / ".local" / "state" / "quilldock";
  else
    folder.reset();
  return folder;
}

}  // namespace platform
