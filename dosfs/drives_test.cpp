#include "dosfs/drives.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <vector>

#include "dosfs/dos_names.h"
#include "testing/scratch_folder.h"

namespace dosfs {
namespace {

using test_support::ScratchFolder;
using test_support::WorkingIn;

namespace fs = std::filesystem;

TEST(Drives, SettingsMapAndUnmapLetters) {
  ScratchFolder scratch;
  fs::path bbs = scratch.folder("bbs");
  Drives drives({{"QUILLDOCK_DRIVE_D", bbs.string() + "/"},
                 {"QUILLDOCK_DRIVE_C", ""},
                 {"QUILLDOCK_DRIVE_Z", ""},
                 {"HOME", scratch.path().string()}});
  EXPECT_EQ(drives.root('D'), bbs);
  EXPECT_EQ(drives.root('d'), bbs);
  EXPECT_FALSE(drives.root('C'));
  EXPECT_FALSE(drives.root('Z'));
  EXPECT_FALSE(drives.root('E'));
  EXPECT_FALSE(drives.root('1'));
  EXPECT_FALSE(fs::exists(scratch.path() / ".local")) << "an unmapped C: is not made";
  EXPECT_EQ(drives.resolve("C:\\TEMP").status, Resolve::no_drive);
}

TEST(Drives, DefaultsMakeCWithItsTempFolder) {
  ScratchFolder scratch;
  struct Case {
    Drives::Environment environment;
    fs::path c;
  } cases[] = {
      {{{"HOME", scratch.path().string()}}, scratch.path() / ".local/share/quilldock/c"},
      {{{"HOME", scratch.path().string()}, {"XDG_DATA_HOME", (scratch.path() / "data").string()}},
       scratch.path() / "data/quilldock/c"},
      {{{"HOME", scratch.path().string()}, {"XDG_DATA_HOME", "relative/data"}},
       scratch.path() / ".local/share/quilldock/c"},
  };
  for (const Case& c : cases) {
    Drives drives(c.environment);
    EXPECT_EQ(drives.root('C'), c.c);
    EXPECT_TRUE(fs::is_directory(c.c / "TEMP"));
    EXPECT_EQ(drives.root('Z'), fs::path("/"));
    EXPECT_EQ(drives.resolve("C:\\TEMP").status, Resolve::found);
  }
  EXPECT_FALSE(Drives(Drives::Environment{}).root('C')) << "no home, no default C:";
}

TEST(Drives, FromEnvironmentIsReadOnce) {
  EXPECT_EQ(&Drives::from_environment(), &Drives::from_environment());
}

class DriveTree : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.file("ReadMe.txt", "r");
    scratch.file("uploads/newgame-deluxe-v2.zip", "z");
    scratch.file("uploads/FILE_ID.DIZ", "d");
    scratch.folder("uploads/new-files/deeper");
    scratch.folder("areas");
  }
  Drives drives_for(fs::path c) const {
    return Drives(
        {{"QUILLDOCK_DRIVE_C", c.string()}, {"QUILLDOCK_DRIVE_D", (scratch.path() / "areas").string()}});
  }
  ScratchFolder scratch;
};

TEST_F(DriveTree, ResolvesComponentByComponentCaseBlind) {
  Drives drives = drives_for(scratch.path());
  const fs::path& root = scratch.path();
  // What a found entry is comes with it, so that callers need not ask the host again.
  enum Kind { none, file, folder };
  struct Case {
    std::string dos;
    Resolve status;
    fs::path host;
    Kind kind;
  } cases[] = {
      {"C:\\", Resolve::found, root, folder},
      {"C:\\README.TXT", Resolve::found, root / "ReadMe.txt", file},
      {"c:/readme.txt", Resolve::found, root / "ReadMe.txt", file},
      {"C:\\UPLOADS", Resolve::found, root / "uploads", folder},
      {"C:\\UPLOADS\\NEWGAM~1.ZIP", Resolve::found, root / "uploads/newgame-deluxe-v2.zip", file},
      {"C:\\UPLOADS\\NEW-FI~1\\DEEPER", Resolve::found, root / "uploads/new-files/deeper", folder},
      {"C:\\UPLOADS\\NEW-FI~1", Resolve::found, root / "uploads/new-files", folder},
      {"C:\\UPLOADS\\.\\FILE_ID.DIZ", Resolve::found, root / "uploads/FILE_ID.DIZ", file},
      {"C:\\UPLOADS\\NEW-FI~1\\..\\FILE_ID.DIZ", Resolve::found, root / "uploads/FILE_ID.DIZ", file},
      {"C:\\..\\..\\README.TXT", Resolve::found, root / "ReadMe.txt", file},
      {"C:\\UPLOADS\\NEWGAME.ZIP", Resolve::missing_leaf, root / "uploads/NEWGAME.ZIP", none},
      {"C:\\uploads\\new.zip", Resolve::missing_leaf, root / "uploads/NEW.ZIP", none},
      {"C:\\UPLOADS\\NEWGAME-\\X.ZIP", Resolve::missing_path, root / "uploads/NEWGAME-", none},
      {"C:\\NOPE\\X.TXT", Resolve::missing_path, root / "NOPE", none},
      {"C:\\README.TXT\\X.TXT", Resolve::missing_path, root / "ReadMe.txt", none},
      {"Q:\\X.TXT", Resolve::no_drive, {}, none},
      {"nonsense", Resolve::no_drive, {}, none},
  };
  for (const Case& c : cases) {
    Resolution got = drives.resolve(c.dos);
    EXPECT_EQ(got.status, c.status) << c.dos;
    EXPECT_EQ(got.host, c.host) << c.dos;
    EXPECT_EQ(got.is_directory(), c.kind == folder) << c.dos;
    EXPECT_EQ(got.entry && got.entry->is_file(), c.kind == file) << c.dos;
  }
}

// Every entry's DOS name leads back to that entry, also where an upper-case spelling is looked
// up without reading the folder and other spellings of it stand beside it.
TEST_F(DriveTree, EveryDosNameResolvesToItsOwnEntry) {
  for (const char* name : {"crowd/readme.txt", "crowd/README.TXT", "crowd/ReadMe.Txt", "crowd/NEWGAM~1.ZIP",
                           "crowd/newgame-deluxe.zip", "crowd/NEWGAME-DELUXE.ZIP", "crowd/A.B"})
    scratch.file(name, name);
  Drives drives = drives_for(scratch.path());
  const fs::path crowd = scratch.path() / "crowd";
  std::vector<NamedEntry> entries;
  list_dos_entries(
      crowd, [](const NamedEntry&) { return true; },
      [&](const NamedEntry& named, const platform::HostEntry*) { entries.push_back(named); });
  ASSERT_EQ(entries.size(), 7u);
  for (const NamedEntry& entry : entries) {
    Resolution got = drives.resolve("C:\\CROWD\\" + entry.dos_name);
    EXPECT_EQ(got.status, Resolve::found) << entry.dos_name;
    EXPECT_EQ(got.host, crowd / entry.host_name) << entry.dos_name;
  }
}

// A root that is missing, or a file, holds nothing, whether a name below it is looked up by its
// own spelling or through the folder's names.
TEST_F(DriveTree, MissingRootIsAMissingPath) {
  for (const fs::path& root : {scratch.path() / "gone", scratch.path() / "ReadMe.txt"}) {
    Drives drives = drives_for(root);
    for (const char* dos : {"C:\\", "C:\\X.TXT", "C:\\lower.txt", "C:\\NEWGAM~1.ZIP", "C:\\X\\Y.TXT"}) {
      Resolution got = drives.resolve(dos);
      EXPECT_EQ(got.status, Resolve::missing_path) << root << " " << dos;
      EXPECT_EQ(got.host, root) << root << " " << dos;
      EXPECT_FALSE(got.is_directory()) << root << " " << dos;
    }
  }
}

// A link found through a folder's names is what its target is now, even when the folder itself,
// and so its names, did not change since they were read.
TEST_F(DriveTree, ALinkFoundByItsAliasIsWhatItsTargetIsNow) {
  fs::path target = scratch.file("elsewhere/thing", "t");
  fs::path links = scratch.folder("links");
  fs::create_symlink("../elsewhere/thing", links / "a-long-link-name");
  fs::last_write_time(links, fs::file_time_type::clock::now() - std::chrono::hours(1));
  Drives drives = drives_for(scratch.path());
  Resolution before = drives.resolve("C:\\LINKS\\A-LONG~1");
  ASSERT_EQ(before.status, Resolve::found);
  EXPECT_FALSE(before.is_directory());
  fs::remove(target);
  fs::create_directory(target);
  Resolution after = drives.resolve("C:\\LINKS\\A-LONG~1");
  ASSERT_EQ(after.status, Resolve::found);
  EXPECT_EQ(after.host, links / "a-long-link-name");
  EXPECT_TRUE(after.is_directory());
}

TEST_F(DriveTree, DosPathOfAHostPath) {
  Drives drives = drives_for(scratch.path());
  EXPECT_EQ(drives.dos_path_of(scratch.path()), "C:\\");
  EXPECT_EQ(drives.dos_path_of(scratch.path() / "uploads/newgame-deluxe-v2.zip"),
            "C:\\UPLOADS\\NEWGAM~1.ZIP");
  EXPECT_EQ(drives.dos_path_of(scratch.path() / "uploads/new-files/../FILE_ID.DIZ"),
            "C:\\UPLOADS\\FILE_ID.DIZ");
  EXPECT_EQ(drives.dos_path_of(scratch.path() / "areas"), "D:\\") << "the deepest root names it";
  EXPECT_FALSE(drives.dos_path_of(scratch.path() / "uploads/missing.txt"));
  EXPECT_FALSE(Drives({{"QUILLDOCK_DRIVE_C", scratch.path().string()}, {"QUILLDOCK_DRIVE_Z", ""}})
                   .dos_path_of("/usr"));
}

TEST_F(DriveTree, CurrentDriveAndDirectoryFollowTheWorkingDirectory) {
  Drives drives = drives_for(scratch.path());
  struct Case {
    fs::path working;
    char drive;
    std::string c_directory;
  } cases[] = {
      {scratch.path(), 'C', ""},
      {scratch.path() / "uploads/new-files/deeper", 'C', "UPLOADS\\NEW-FI~1\\DEEPER"},
      {scratch.path() / "areas", 'D', "AREAS"},  // C: holds it too, below its root
      {"/usr", 'Z', ""},
  };
  for (const Case& c : cases) {
    WorkingIn working(c.working);
    EXPECT_EQ(drives.current_drive(), c.drive) << c.working;
    EXPECT_EQ(drives.current_directory('C'), c.c_directory) << c.working;
  }
  WorkingIn working(scratch.path() / "areas");
  EXPECT_EQ(drives.current_directory('D'), "");
  // Z: holds the working directory too, below its own root. The scratch folder's own alias can
  // change at any moment, as other tests add and remove folders beside it, so only the parts
  // around it are compared.
  auto on_z = drives.current_directory('Z');
  ASSERT_TRUE(on_z);
  std::string parent = fs::path(scratch.path()).parent_path().string().substr(1);
  for (char& c : parent) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(on_z->starts_with(parent + "\\")) << *on_z;
  EXPECT_TRUE(on_z->ends_with("\\AREAS")) << *on_z;
  EXPECT_FALSE(drives.current_directory('Q'));
}

TEST_F(DriveTree, ASymlinkedRootHoldsTheWorkingDirectory) {
  fs::create_directory_symlink(scratch.path() / "uploads", scratch.path() / "link");
  Drives drives({{"QUILLDOCK_DRIVE_U", (scratch.path() / "link").string()}});
  WorkingIn working(scratch.path() / "uploads/new-files");
  EXPECT_EQ(drives.current_drive(), 'U');
  EXPECT_EQ(drives.current_directory('U'), "NEW-FI~1");
}

}  // namespace
}  // namespace dosfs
