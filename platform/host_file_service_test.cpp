#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_service.h"
#include "platform/unique_fd.h"
#include "testing/files.h"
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

// A file opened to be read by offset is the file that was opened, whole, after another is renamed
// over its name; a link, a folder and a FIFO (never waited on) are refused.
TEST(HostFileService, AFileOpenedToReadStaysTheFileItOpened) {
  ScratchFolder scratch;
  FileService& files = host_file_service();
  const fs::path table = scratch.file("table", "first table");
  auto opened = files.open_to_read(table);
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE(files.replace_file(table, "the second, longer table").ok());
  EXPECT_EQ(opened.value->stamp().size, 11u);
  EXPECT_EQ(opened.value->read_at(6, 100).value, "table");
  EXPECT_EQ(opened.value->read_at(0, 5).value, "first");
  EXPECT_EQ(opened.value->read_at(20, 5).value, "");

  fs::create_symlink(table, scratch.path() / "link");
  ASSERT_EQ(::mkfifo((scratch.path() / "fifo").c_str(), 0600), 0);
  for (const char* name : {"link", "fifo", "."})
    EXPECT_FALSE(files.open_to_read(scratch.path() / name).ok()) << name;
}

// The lock of a lock file is held until the object goes (another descriptor's lock is refused
// meanwhile), the file made for this user alone; a link there is refused.
TEST(HostFileService, ALockFileIsHeldUntilTheLockGoes) {
  ScratchFolder scratch;
  FileService& files = host_file_service();
  const fs::path path = scratch.path() / "table.lock";
  auto lock = files.lock_file(path);
  ASSERT_TRUE(lock.ok());
  struct stat status {};
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  UniqueFd other(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(other);
  EXPECT_NE(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
  lock.value.reset();
  EXPECT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);

  fs::create_symlink(scratch.path() / "elsewhere", scratch.path() / "link.lock");
  EXPECT_FALSE(files.lock_file(scratch.path() / "link.lock").ok());
  EXPECT_FALSE(fs::exists(scratch.path() / "elsewhere"));
}

// A new file written in pieces replaces the table by a rename, for this user alone, over what a
// killed writer left; a refused write leaves the table as it was, and a link where the new file
// goes is never followed.
TEST(HostFileService, WritesANewFileInPiecesThenRenamesItOverTheTable) {
  ScratchFolder scratch;
  FileService& files = host_file_service();
  const fs::path table = scratch.file("table", "old");
  const fs::path fresh = scratch.path() / "table.new";
  auto pieces = [](bool whole) {
    return [whole](const FileService::PieceSink& sink) { return sink("new ") && sink("table") && whole; };
  };
  ASSERT_TRUE(files.write_then_rename(fresh, table, pieces(true)).ok());
  EXPECT_EQ(test_support::read_file(table), "new table");
  EXPECT_FALSE(fs::exists(fresh));
  struct stat status {};
  ASSERT_EQ(::stat(table.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  scratch.file("table.new", "left by a killed writer, longer than the table");
  ASSERT_TRUE(files.write_then_rename(fresh, table, pieces(true)).ok());
  EXPECT_EQ(test_support::read_file(table), "new table");

  EXPECT_FALSE(files.write_then_rename(fresh, table, pieces(false)).ok());
  EXPECT_EQ(test_support::read_file(table), "new table");
  EXPECT_FALSE(fs::exists(fresh));

  const fs::path target = scratch.file("target", "not to be written");
  fs::create_symlink(target, fresh);
  EXPECT_FALSE(files.write_then_rename(fresh, table, pieces(true)).ok());
  EXPECT_EQ(test_support::read_file(target), "not to be written");
  EXPECT_EQ(test_support::read_file(table), "new table");
}

}  // namespace
}  // namespace platform
