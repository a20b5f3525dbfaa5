#include "platform/host_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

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
  EXPECT_EQ(copy_file_into_place(scratch.path() / "link", scratch.path() / "copy", {}).refusal(),
            Refusal::file_not_found);
  EXPECT_FALSE(fs::exists(scratch.path() / "copy"));
  EXPECT_TRUE(copy_file_into_place(scratch.path() / "secret", scratch.path() / "copy", {}).ok());
  EXPECT_EQ(test_support::read_file(scratch.path() / "copy"), "private");
}

// A FIFO as the source, or as the destination with nobody reading, is refused at once.
TEST(CopyFileIntoPlace, AFifoIsNeverWaitedOn) {
  ScratchFolder scratch;
  scratch.file("plain", "bytes");
  ASSERT_EQ(::mkfifo((scratch.path() / "fifo").c_str(), 0644), 0);
  EXPECT_EQ(copy_file_into_place(scratch.path() / "fifo", scratch.path() / "out", {}).refusal(),
            Refusal::access_denied);
  EXPECT_EQ(copy_file_into_place(scratch.path() / "plain", scratch.path() / "fifo", {}).refusal(),
            Refusal::access_denied);
}

// A copy that ends early says why in COPY's kinds, with the host's words about the file where the
// host refused, and leaves the old destination as it was.
TEST(CopyFileIntoPlace, ARefusalSaysItsKindAndTheHostsWords) {
  ScratchFolder scratch;
  fs::path source = scratch.file("source", "new bytes");
  scratch.file("old", "old bytes");
  fs::create_symlink("/dev/full", scratch.path() / "full");
  struct Case {
    const char* what;
    fs::path destination;
    std::function<bool()> stop_requested;
    Refusal refusal;
    std::string message;
  } cases[] = {
      {"a stop before the first chunk", scratch.path() / "old", [] { return true; }, Refusal::stopped, ""},
      {"a full device",
       scratch.path() / "full",
       {},
       Refusal::disk_full,
       (scratch.path() / "full").string() + ": No space left on device"},
      {"a missing folder",
       scratch.path() / "nope/copy",
       {},
       Refusal::path_not_found,
       (scratch.path() / "nope").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    Status copied = copy_file_into_place(source, c.destination, c.stop_requested);
    EXPECT_EQ(copied.refusal(), c.refusal) << c.what;
    EXPECT_EQ(copied.message(), c.message) << c.what;
  }
  EXPECT_EQ(test_support::read_file(scratch.path() / "old"), "old bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace platform
