#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/file_service.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using test_support::ScratchFolder;
using test_support::WorkingIn;

// The calls that set up the drives: C:\TEMP is a folder that others may share, so it gets the
// permissions the host's umask leaves, never the private 0700 of the programs' own folders.
TEST(HostFileService, MakesAFolderAndItsParentsAsTheHostMakesThem) {
  ScratchFolder scratch;
  FileService& files = host_file_service();
  const fs::path temp = scratch.path() / "data" / "c" / "TEMP";
  const mode_t mask = ::umask(022);
  EXPECT_TRUE(files.make_folder_and_parents(temp).ok());
  EXPECT_TRUE(files.make_folder_and_parents(temp).ok());  // there already
  struct stat status {};
  ASSERT_EQ(::stat(temp.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0755u);
  std::ofstream(scratch.path() / "file") << "x";
  EXPECT_FALSE(files.make_folder_and_parents(scratch.path() / "file" / "TEMP").ok());
  ::umask(mask);
}

TEST(HostFileService, ResolvesLinksAsFarAsThePathExists) {
  ScratchFolder scratch;
  FileService& files = host_file_service();
  const fs::path real = fs::canonical(scratch.path());
  fs::create_directory(real / "target");
  fs::create_directory_symlink(real / "target", real / "link");
  Result<fs::path> resolved = files.resolved_path(real / "link" / "not-yet" / ".." / "later");
  ASSERT_TRUE(resolved.ok());
  EXPECT_EQ(resolved.value, real / "target" / "later");

  WorkingIn working(real / "link");
  Result<fs::path> here = files.working_directory();
  ASSERT_TRUE(here.ok());
  EXPECT_EQ(here.value, real / "target");
}

}  // namespace
}  // namespace platform
