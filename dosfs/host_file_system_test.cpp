#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "dosfs/host_file_system.h"
#include "testing/child_run.h"
#include "testing/files.h"
#include "testing/scratch_folder.h"

namespace dosfs {
namespace {

using platform::Access;
using platform::FileSystem;
using platform::Refusal;
using platform::Result;
using platform::Status;
using platform::Whence;

using test_support::ScratchFolder;
using test_support::WorkingIn;

namespace fs = std::filesystem;

using test_support::read_file;

class HostFiles : public ::testing::Test {
 protected:
  HostFiles()
      : drives({{"QUILLDOCK_DRIVE_C", scratch.path().string()}, {"QUILLDOCK_DRIVE_Z", ""}}),
        files(make_host_file_system(drives)) {}
  void SetUp() override {
    scratch.file("ReadMe.txt", "hello world");
    scratch.file("uploads/newgame-deluxe-v2.zip", "zip");
    scratch.file("uploads/FILE_ID.DIZ", "diz");
    scratch.file("uploads/NOTES", "n");
    scratch.file("uploads/.hidden.zip", "h");
    scratch.folder("uploads/archive.zip");
    scratch.folder("TEMP");
  }
  std::string write_and_close(const std::string& dos, const std::string& bytes) {
    Result<int> handle = files->create(dos);
    if (!handle.ok()) return "create refused";
    Result<std::size_t> put = files->write(handle.value, bytes.data(), bytes.size());
    if (!put.ok() || put.value != bytes.size()) return "write refused";
    if (!files->close(handle.value).ok()) return "close refused";
    return "";
  }

  ScratchFolder scratch;
  dosfs::Drives drives;
  std::unique_ptr<FileSystem> files;
};

TEST_F(HostFiles, CreatedFilesTakeTheirDosSpelling) {
  EXPECT_EQ(write_and_close("C:\\temp\\workfile.dat", "line\r\n"), "");
  EXPECT_EQ(read_file(scratch.path() / "TEMP/WORKFILE.DAT"), "line\r\n");
  // Creating an existing file by another spelling empties that file and makes no second one.
  EXPECT_EQ(write_and_close("C:\\README.TXT", "new"), "");
  EXPECT_EQ(read_file(scratch.path() / "ReadMe.txt"), "new");
  EXPECT_FALSE(fs::exists(scratch.path() / "README.TXT"));
}

TEST_F(HostFiles, ReadsWritesSeeksAndCuts) {
  Result<int> handle = files->open("C:\\README.TXT", Access::read_write);
  ASSERT_TRUE(handle.ok());
  char buffer[64];
  Result<std::size_t> got = files->read(handle.value, buffer, sizeof buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(buffer, got.value), "hello world");
  EXPECT_EQ(files->read(handle.value, buffer, sizeof buffer).value, 0u) << "the end gives no bytes";
  EXPECT_EQ(files->size(handle.value).value, 11);
  EXPECT_EQ(files->seek(handle.value, 5, Whence::start).value, 5);
  EXPECT_TRUE(files->truncate_here(handle.value).ok());
  EXPECT_EQ(files->seek(handle.value, 0, Whence::end).value, 5);
  EXPECT_EQ(files->write(handle.value, "!", 1).value, 1u);
  EXPECT_EQ(files->seek(handle.value, -2, Whence::current).value, 4);
  EXPECT_TRUE(files->close(handle.value).ok());
  EXPECT_EQ(read_file(scratch.path() / "ReadMe.txt"), "hello!");
}

TEST_F(HostFiles, RefusalsAsDosGaveThem) {
  struct Case {
    const char* what;
    Refusal got;
    Refusal expected;
  } cases[] = {
      {"open a missing file", files->open("C:\\MISSING.TXT", Access::read).status.refusal(),
       Refusal::file_not_found},
      {"open in a missing folder", files->open("C:\\NOPE\\A.TXT", Access::read).status.refusal(),
       Refusal::path_not_found},
      {"open through a file", files->open("C:\\README.TXT\\A", Access::read).status.refusal(),
       Refusal::path_not_found},
      {"open a folder", files->open("C:\\UPLOADS", Access::read).status.refusal(), Refusal::access_denied},
      {"open on an unmapped drive", files->open("Q:\\A.TXT", Access::read).status.refusal(),
       Refusal::path_not_found},
      {"create in a missing folder", files->create("C:\\NOPE\\A.TXT").status.refusal(),
       Refusal::path_not_found},
      {"create over a folder", files->create("C:\\TEMP").status.refusal(), Refusal::access_denied},
      {"remove a folder", files->remove("C:\\UPLOADS\\ARCHIVE.ZIP").refusal(), Refusal::access_denied},
      {"remove a missing file", files->remove("C:\\MISSING.TXT").refusal(), Refusal::file_not_found},
      {"remove in a missing folder", files->remove("C:\\NOPE\\A.TXT").refusal(), Refusal::path_not_found},
      {"read an unknown handle", files->read(9999, nullptr, 0).status.refusal(), Refusal::other},
      {"close an unknown handle", files->close(9999).refusal(), Refusal::other},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_TRUE(fs::is_directory(scratch.path() / "TEMP"));
}

TEST_F(HostFiles, RemoveDeletesByDosName) {
  EXPECT_TRUE(files->remove("C:\\UPLOADS\\NEWGAM~1.ZIP").ok());
  EXPECT_FALSE(fs::exists(scratch.path() / "uploads/newgame-deluxe-v2.zip"));
  EXPECT_EQ(files->open("C:\\UPLOADS\\NEWGAM~1.ZIP", Access::read).status.refusal(), Refusal::file_not_found);
}

// The process's descriptors that a started program would inherit.
std::set<int> inherited_descriptors() {
  std::set<int> inherited;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(entry.path().filename().string());
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) inherited.insert(fd);
  }
  return inherited;
}

TEST_F(HostFiles, HandlesAreNotInheritedAndCloseOnce) {
  const std::set<int> before = inherited_descriptors();
  Result<int> read = files->open("C:\\README.TXT", Access::read);
  Result<int> made = files->create("C:\\TEMP\\X.DAT");
  ASSERT_TRUE(read.ok());
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(inherited_descriptors(), before);
  EXPECT_NE(read.value, made.value);
  EXPECT_TRUE(files->close(read.value).ok());
  EXPECT_EQ(files->close(read.value).refusal(), Refusal::other);
  EXPECT_TRUE(files->close(made.value).ok());
}

TEST_F(HostFiles, FindsOrdinaryFilesByPattern) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
    Refusal refusal;
  } cases[] = {
      {"C:\\UPLOADS\\*.*",
       {"C:\\UPLOADS\\FILE_ID.DIZ", "C:\\UPLOADS\\NOTES", "C:\\UPLOADS\\NEWGAM~1.ZIP"},
       Refusal::none},
      {"C:\\UPLOADS\\*.ZIP", {"C:\\UPLOADS\\NEWGAM~1.ZIP"}, Refusal::none},
      {"C:/uploads/*", {"C:/uploads/NOTES"}, Refusal::none},
      {"C:\\UPLOADS\\FILE_ID.DIZ", {"C:\\UPLOADS\\FILE_ID.DIZ"}, Refusal::none},
      {"C:\\*.TXT", {"C:\\README.TXT"}, Refusal::none},
      {"C:\\UPLOADS\\*.ARJ", {}, Refusal::file_not_found},
      {"C:\\NOPE\\*.*", {}, Refusal::path_not_found},
  };
  for (const Case& c : cases) {
    auto found = files->find_files(c.pattern);
    EXPECT_EQ(found.status.refusal(), c.refusal) << c.pattern;
    EXPECT_EQ(found.value, c.names) << c.pattern;
  }
}

TEST_F(HostFiles, ChecksADirectoryWithoutReadingIt) {
  for (const char* directory : {"C:\\", "C:", "C:\\UPLOADS", "C:\\uploads\\", "C:\\UPLOADS\\ARCHIVE.ZIP"})
    EXPECT_TRUE(files->check_directory(directory).ok()) << directory;
  for (const char* other : {"C:\\README.TXT", "C:\\UPLAODS", "C:\\UPLOADS\\NOTES\\X", "E:\\UPLOADS"})
    EXPECT_EQ(files->check_directory(other).refusal(), Refusal::path_not_found) << other;
}

TEST_F(HostFiles, CurrentDriveAndDirectory) {
  scratch.folder("uploads/new-files");
  WorkingIn working(scratch.path() / "uploads/new-files");
  EXPECT_EQ(files->current_drive().value, 'C');
  EXPECT_EQ(files->current_directory('C').value, "UPLOADS\\NEW-FI~1");
  EXPECT_EQ(files->current_directory('Q').status.refusal(), Refusal::unknown_unit);
  WorkingIn elsewhere("/usr");
  EXPECT_EQ(files->current_drive().status.refusal(), Refusal::unknown_unit) << "Z: is unmapped here";
}

// A drive folder holding /dev/full: every write fails as on a full disk, in the host's words.
TEST_F(HostFiles, FullDiskIsAShortWrite) {
  fs::create_symlink("/dev/full", scratch.path() / "TEMP/full.dat");
  Result<int> handle = files->create("C:\\TEMP\\FULL.DAT");
  ASSERT_TRUE(handle.ok());
  EXPECT_TRUE(files->truncate_here(handle.value).ok()) << "a device has no end to cut";
  Result<std::size_t> put = files->write(handle.value, "0123456789", 10);
  EXPECT_EQ(put.status.refusal(), Refusal::disk_full);
  EXPECT_EQ(put.status.message(), (scratch.path() / "TEMP/full.dat").string() + ": No space left on device")
      << "the host's words name the file they are about";
  EXPECT_LT(put.value, 10u);
  EXPECT_TRUE(files->close(handle.value).ok());
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "TEMP/full.dat"));
}

// Permission bits bind every user but root: the checks run in a child that gives root up.
// Nothing when the child could not give root up.
std::optional<Refusal> as_unprivileged(const std::function<Refusal()>& call) {
  constexpr int could_not = 100;
  int status = test_support::run_in_child("an unprivileged check", [&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return could_not;
    return static_cast<int>(call());
  });
  if (status >= 128 || status == could_not) return std::nullopt;
  return static_cast<Refusal>(status);
}

TEST_F(HostFiles, ReadOnlyFileAndFolder) {
  fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  fs::path locked = scratch.folder("locked");
  scratch.file("locked/old.dat", "keep");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec);
  fs::permissions(locked / "old.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  auto open_for_writing = [&] { return files->open("C:\\LOCKED\\OLD.DAT", Access::write).status.refusal(); };
  auto create_in_folder = [&] { return files->create("C:\\LOCKED\\NEW.DAT").status.refusal(); };
  auto remove_from_folder = [&] { return files->remove("C:\\LOCKED\\OLD.DAT").refusal(); };
  if (::geteuid() != 0) {
    EXPECT_EQ(open_for_writing(), Refusal::access_denied);
    EXPECT_EQ(create_in_folder(), Refusal::access_denied);
    EXPECT_EQ(remove_from_folder(), Refusal::access_denied);
  } else {
    if (!as_unprivileged([] { return Refusal::none; }))
      GTEST_SKIP() << "root ignores permission bits and cannot give its rights up here";
    EXPECT_EQ(as_unprivileged(open_for_writing), Refusal::access_denied);
    EXPECT_EQ(as_unprivileged(create_in_folder), Refusal::access_denied);
    EXPECT_EQ(as_unprivileged(remove_from_folder), Refusal::access_denied);
  }
  EXPECT_EQ(read_file(locked / "old.dat"), "keep");
  EXPECT_FALSE(fs::exists(locked / "NEW.DAT"));
}

// A FIFO never holds a program up: opening one is refused at once, a pattern finds no FIFO, and a
// delete by name leaves it.
TEST_F(HostFiles, AFifoIsNoFileToOpenFindOrDelete) {
  ASSERT_EQ(::mkfifo((scratch.path() / "TEMP/FILE_ID.DIZ").c_str(), 0644), 0);
  scratch.file("TEMP/OTHER.DIZ", "d");
  for (Access access : {Access::read, Access::write, Access::read_write})
    EXPECT_EQ(files->open("C:\\TEMP\\FILE_ID.DIZ", access).status.refusal(), Refusal::access_denied);
  EXPECT_EQ(files->create("C:\\TEMP\\FILE_ID.DIZ").status.refusal(), Refusal::access_denied);
  Result<std::vector<std::string>> found = files->find_files("C:\\TEMP\\*.DIZ");
  EXPECT_EQ(found.value, std::vector<std::string>{"C:\\TEMP\\OTHER.DIZ"});
  EXPECT_EQ(files->remove("C:\\TEMP\\FILE_ID.DIZ").refusal(), Refusal::access_denied);
  EXPECT_TRUE(fs::is_fifo(scratch.path() / "TEMP/FILE_ID.DIZ"));
}

}  // namespace
}  // namespace dosfs
