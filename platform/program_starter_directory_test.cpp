// A program started in a working directory of its own: the ARJ view's interpreter works in a
// folder of its own, while the program that starts it stays where it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/program_starter.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

TEST(ProgramStarterDirectory, EachWayStartsTheProgramInTheGivenFolderAndLeavesOursAsItWas) {
  ScratchFolder scratch;
  const fs::path folder = scratch.folder("VIEW");
  const fs::path ours = fs::current_path();
  const ProgramCall call{"/bin/pwd", {}, {}, folder};
  const std::string expected = fs::canonical(folder).string();

  std::string on_terminal;
  PseudoTerminalHandlers handlers;
  handlers.output = [&](std::string_view bytes) { on_terminal.append(bytes); };
  EXPECT_EQ(run_on_pseudo_terminal(call, handlers).status, 0);
  EXPECT_EQ(on_terminal, expected + "\r\n");

  std::string captured;
  EXPECT_EQ(run_captured(
                call, [&](std::string_view bytes) { captured.append(bytes); }, true)
                .status,
            0);
  EXPECT_EQ(captured, expected + "\n");

  EXPECT_EQ(fs::current_path(), ours);
}

TEST(ProgramStarterDirectory, AMissingFolderIsAProgramThatCannotStart) {
  ScratchFolder scratch;
  const ProgramCall call{"/bin/true", {}, {}, scratch.path() / "gone"};
  EXPECT_FALSE(run_with_inherited_output(call, nullptr).started.ok());
  EXPECT_FALSE(run_captured(call, nullptr, true).started.ok());
  PseudoTerminalHandlers handlers;
  EXPECT_FALSE(run_on_pseudo_terminal(call, handlers).started.ok());
}

}  // namespace
}  // namespace platform
