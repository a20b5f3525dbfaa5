#include "platform/host_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testing/files.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

// The source is opened without following a link in its last name: a caller that checked a real
// path cannot be handed another file by a link put there after the check.
TEST(CopyFileIntoPlace, ALinkAsTheSourceIsNotFollowed) {
  ScratchFolder scratch;
  scratch.file("secret", "private");
  fs::create_symlink(scratch.path() / "secret", scratch.path() / "link");
  EXPECT_EQ(copy_file_into_place(scratch.path() / "link", scratch.path() / "copy", {}),
            CopyOutcome::source_unreadable);
  EXPECT_FALSE(fs::exists(scratch.path() / "copy"));
  EXPECT_EQ(copy_file_into_place(scratch.path() / "secret", scratch.path() / "copy", {}),
            CopyOutcome::copied);
  EXPECT_EQ(test_support::read_file(scratch.path() / "copy"), "private");
}

// A FIFO as the source, or as the destination with nobody reading, is refused at once.
TEST(CopyFileIntoPlace, AFifoIsNeverWaitedOn) {
  ScratchFolder scratch;
  scratch.file("plain", "bytes");
  ASSERT_EQ(::mkfifo((scratch.path() / "fifo").c_str(), 0644), 0);
  EXPECT_EQ(copy_file_into_place(scratch.path() / "fifo", scratch.path() / "out", {}),
            CopyOutcome::access_denied);
  EXPECT_EQ(copy_file_into_place(scratch.path() / "plain", scratch.path() / "fifo", {}),
            CopyOutcome::access_denied);
}

}  // namespace
}  // namespace platform
