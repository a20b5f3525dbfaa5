#include "platform/state_folder.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {

const std::optional<std::filesystem::path>& state_folder() {
  // Asked for at every kept-name lookup: the path is made anew only when the variables change.
  static std::optional<std::filesystem::path> folder;
  static std::string state_was, home_was;  // the variables that `folder` was made from
  static bool made = false;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string_view state_now = state != nullptr ? state : "", home_now = home != nullptr ? home : "";
  if (made && state_now == state_was && home_now == home_was) return folder;
  made = true;
  state_was = state_now;
  home_was = home_now;
  if (state_now.starts_with('/'))
    folder = std::filesystem::path(state_now) / "quilldock";
  else if (home_now.starts_with('/'))
    folder = std::filesystem::path(home_now) / ".local" / "state" / "quilldock";
  else
    folder.reset();
  return folder;
}

}  // namespace platform
