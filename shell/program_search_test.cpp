/*
 * Checks the folder list and the name lookup separately: the first on plain strings, the second on
 * small script files made in a scratch folder.
 */
#include "shell/program_search.h"

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

TEST(SearchFolders, PutsTheOwnFolderFirstAndSkipsRelativeEntries) {
  // Between the colons stand /usr/bin, an empty entry, ".", "bin" and /bin; only the two that
  // start with a slash are kept.
  EXPECT_EQ(search_folders("/opt/qd/libexec", "/usr/bin::.:bin:/bin"),
            (std::vector<fs::path>{"/opt/qd/libexec", "/usr/bin", "/bin"}));
  EXPECT_EQ(search_folders({}, ""), std::vector<fs::path>{});
}

class FindProgram : public ::testing::Test {
 protected:
  // Makes a file with or without the execute bit and returns its path, for comparison with what
  // find_program returns.
  fs::path program(const std::string& relative, bool executable = true) {
    fs::path made = scratch_.file(relative, "#!/bin/sh\n");
    fs::permissions(made, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return made;
  }
  test_support::ScratchFolder scratch_;
};

TEST_F(FindProgram, MatchesTheNameCaseBlindInFolderOrder) {
  fs::path own = scratch_.folder("own");
  fs::path path = scratch_.folder("path");
  fs::path pkunzip = program("own/pkunzip");
  fs::path arj = program("path/arj");
  program("path/Mixed");
  program("path/plain", false);
  EXPECT_EQ(find_program("PKUNZIP", {own, path}), pkunzip);
  EXPECT_EQ(find_program("Arj", {own, path}), arj);
  // No arj.exe exists here; the name is found once its extension is taken off.
  EXPECT_EQ(find_program("ARJ.EXE", {own, path}), arj);
  EXPECT_EQ(find_program("MIXED", {own, path}), path / "Mixed");
  // Not executable, a folder, or a name that would reach outside the folders: nothing.
  EXPECT_FALSE(find_program("PLAIN", {own, path}));
  // The folder own does exist under the scratch path, but only ordinary files count.
  EXPECT_FALSE(find_program("own", {scratch_.path()}));
  EXPECT_FALSE(find_program("../path/arj", {own}));
  EXPECT_FALSE(find_program("", {own, path}));
}

TEST_F(FindProgram, TheOwnFolderWinsOverPath) {
  fs::path own = scratch_.folder("own");
  fs::path path = scratch_.folder("path");
  // Both folders hold the same spelling, so only their order can decide.
  fs::path ours = program("own/unzip");
  program("path/unzip");
  EXPECT_EQ(find_program("UNZIP", {own, path}), ours);
}

}  // namespace
}  // namespace shell
