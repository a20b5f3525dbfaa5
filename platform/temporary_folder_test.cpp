#include "platform/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFolder, TakesTheFirstFreeNameAndGoesWithEverythingInIt) {
  test_support::ScratchFolder scratch;
  scratch.file("VIEW.000/THEIRS.DIZ", "the user's own");  // a folder that is there already
  scratch.file("VIEW.001", "a file of that name");
  fs::create_symlink(scratch.path() / "elsewhere", scratch.path() / "VIEW.002");
  fs::path made;
  {
    std::optional<TemporaryFolder> folder = TemporaryFolder::make_in(scratch.path(), "VIEW");
    ASSERT_TRUE(folder);
    made = folder->path();
    EXPECT_EQ(made, scratch.path() / "VIEW.003");
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    scratch.file("VIEW.003/FILE_ID.DIZ", "extracted");
    fs::create_symlink(scratch.path() / "VIEW.000", made / "LINK.DIZ");
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(scratch.path() / "VIEW.000/THEIRS.DIZ"));
  EXPECT_TRUE(fs::exists(scratch.path() / "VIEW.001"));
  EXPECT_FALSE(fs::exists(scratch.path() / "elsewhere"));
}

TEST(TemporaryFolder, AParentThatRefusesGivesNone) {
  test_support::ScratchFolder scratch;
  EXPECT_FALSE(TemporaryFolder::make_in(scratch.path() / "missing", "VIEW"));
}

}  // namespace
}  // namespace platform
