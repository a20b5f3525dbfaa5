/*
 * Runs state_folder() through a table of XDG_STATE_HOME and HOME values in one process, so its
 * cached path carries over from case to case and must be remade when a value changes.
 */
#include "platform/state_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/environment_setting.h"

namespace platform {
namespace {

using test_support::EnvironmentSetting;

struct StateCase {
  std::optional<std::string> xdg_state_home;
  std::optional<std::string> home;
  // No value here means that no state folder is expected.
  std::optional<std::string> folder;
};

TEST(StateFolder, FollowsXdgStateHomeWhenAbsoluteElseHome) {
  const StateCase cases[] = {
      {"/srv/state", "/home/sysop", "/srv/state/quilldock"},
      {"relative/state", "/home/sysop", "/home/sysop/.local/state/quilldock"},
      {"", "/home/sysop", "/home/sysop/.local/state/quilldock"},
      {std::nullopt, "/home/sysop", "/home/sysop/.local/state/quilldock"},
      {std::nullopt, "relative", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const StateCase& c : cases) {
    EnvironmentSetting state("XDG_STATE_HOME", c.xdg_state_home);
    EnvironmentSetting home("HOME", c.home);
    // A copy, because state_folder() returns a reference to its one static object, which a later
    // call may change.
    std::optional<std::filesystem::path> folder = state_folder();
    EXPECT_EQ(folder ? std::optional<std::string>(folder->string()) : std::nullopt, c.folder)
        << c.xdg_state_home.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace platform
