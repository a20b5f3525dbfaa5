#include "platform/folder_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/unique_fd.h"
#include "testing/environment_setting.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

using test_support::ScratchFolder;

// What the folder holds now, read as it stands: is some entry spelt as the name in any case?
bool spelt_in(const std::filesystem::path& folder, const std::string& upper_name) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (is_short_name(name) && upper_ascii(name) == upper_name) return true;
  }
  return false;
}

Spelling ask(const std::filesystem::path& folder, const std::string& upper_name) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0) ADD_FAILURE() << "cannot open " << folder;
  return spelling_in_folder(fd.get(), status, upper_name);
}

// The holder that the whole table of the folder, read now, gives the name.
std::optional<std::string> whole_tables_holder(const std::filesystem::path& folder,
                                               const std::string& dos_name) {
  std::vector<NamedEntry> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    entries.push_back(NamedEntry{entry.path().filename().string(), "", entry.is_directory()});
  DosNameTable table(std::move(entries));
  const NamedEntry* holder = table.find_dos(dos_name);
  if (holder == nullptr) return std::nullopt;
  return holder->host_name;
}

// While entries come and go between the questions (files, folders and links made, removed and
// renamed, some of them onto names that are there, and sometimes hundreds at once, so that the
// folder is counted anew in more slots), an `absent` is never wrong, the holder found is the
// whole table's, and most names that are not there are told `absent` at once.
TEST(FolderWatch, AnAbsentSpellingIsNeverWrongWhileTheFolderChanges) {
  ScratchFolder scratch;
  // Kept tables of its own: another test's, for a folder that had this one's inode number, are
  // not for this folder and leave its names to the whole table.
  test_support::EnvironmentSetting state("XDG_STATE_HOME", (scratch.path() / "state").string());
  const std::filesystem::path folder = scratch.folder("area");
  watch_folders();
  const std::vector<std::string> names = {"F1.TXT", "f1.txt", "F1.txt",        "g2.Zip",    "G2.ZIP",
                                          "h3",     "H3",     "long-name.txt", "F1.TXT.bak"};
  const std::vector<std::string> asked = {"F1.TXT", "G2.ZIP", "H3", "NEVER.TXT", "B0001.TXT", "B0150.TXT"};
  std::mt19937 random(2612);
  int batches = 0;
  int told_absent = 0;
  int not_there = 0;
  for (int step = 0; step < 300; ++step) {
    const std::filesystem::path one = folder / names[random() % names.size()];
    const std::filesystem::path other = folder / names[random() % names.size()];
    std::error_code ignored;
    switch (random() % 7) {
      case 0:
      case 1: scratch.file("area/" + one.filename().string()); break;
      case 2: std::filesystem::create_directory(one, ignored); break;
      case 3: std::filesystem::create_symlink("nowhere", one, ignored); break;
      case 4:
        ::rename(one.c_str(), other.c_str());  // onto an entry that is there, at times
        break;
      case 5: std::filesystem::remove(one, ignored); break;
      case 6:
        if (random() % 8 == 0) {
          // Hundreds of names at once, and later all gone again.
          ++batches;
          for (int i = 1; i <= 300; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "b%04d.txt", i);
            if (batches % 2 == 1)
              scratch.file(std::string("area/") + name);
            else
              std::filesystem::remove(folder / name, ignored);
          }
        }
        break;
    }
    for (const std::string& name : asked) {
      SCOPED_TRACE(name + " at step " + std::to_string(step));
      bool there = spelt_in(folder, name);
      Spelling answer = ask(folder, name);
      if (answer == Spelling::absent) {
        EXPECT_FALSE(there);
      }
      if (!there) {
        ++not_there;
        told_absent += answer == Spelling::absent;
      }
      HolderLookup holder = find_holder(folder, name);
      std::optional<std::string> expected = whole_tables_holder(folder, name);
      ASSERT_NE(holder.holder, Holder::unknown);
      EXPECT_EQ(holder.holder == Holder::found, expected.has_value());
      if (expected) {
        EXPECT_EQ(holder.host_name, *expected);
      }
    }
  }
  EXPECT_GE(batches, 2);
  EXPECT_GT(told_absent, not_there * 9 / 10);
}

// A folder is counted the second time it is asked about; one replaced under its path, or
// removed, is never answered for from the counts of the one before.
TEST(FolderWatch, AReplacedFolderIsCountedAsItIs) {
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch.folder("area");
  watch_folders();
  ask(folder, "A.TXT");  // the first question: counted only from the next
  EXPECT_EQ(ask(folder, "A.TXT"), Spelling::absent);
  std::filesystem::rename(folder, scratch.path() / "gone");
  scratch.file("area/a.txt");
  EXPECT_NE(ask(folder, "A.TXT"), Spelling::absent);
  // Removed, and made again (perhaps under the same inode number).
  std::filesystem::remove_all(folder);
  scratch.folder("area");
  scratch.file("area/A.TXT");
  EXPECT_NE(ask(folder, "A.TXT"), Spelling::absent);
  EXPECT_NE(ask(folder, "A.TXT"), Spelling::absent);
  ask(folder, "B.TXT");
  EXPECT_EQ(ask(folder, "B.TXT"), Spelling::absent);
}

// More changes than the host queues for a watch between two questions: the notices that were
// lost cannot mislead, the folder is counted anew.
TEST(FolderWatch, LostNoticesAreNeverTakenForNoChange) {
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(limit_file >> limit) || limit > 40000) GTEST_SKIP() << "the host queues " << limit << " notices";
  ScratchFolder scratch;
  const std::filesystem::path folder = scratch.folder("area");
  watch_folders();
  ask(folder, "X.TXT");
  ASSERT_EQ(ask(folder, "X.TXT"), Spelling::absent);
  // Made and removed again, more than the queue holds, and then the one asked about. The names
  // are no 8.3 names, so that only the lost notices can tell of the last.
  for (long i = 0; i <= limit / 2; ++i) {
    std::string name = "a-long-name-" + std::to_string(i);
    UniqueFd made(::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ::unlink((folder / name).c_str());
  }
  scratch.file("area/x.txt");
  EXPECT_NE(ask(folder, "X.TXT"), Spelling::absent);
  EXPECT_EQ(ask(folder, "Y.TXT"), Spelling::absent);
}

}  // namespace
}  // namespace platform
