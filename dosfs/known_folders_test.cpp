#include "dosfs/known_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "dosfs/area_kinds.h"
#include "dosfs/dos_names.h"
#include "dosfs/names_known.h"
#include "testing/environment_setting.h"
#include "testing/memory_host_files.h"

namespace dosfs {
namespace {

// Folders in memory (each entry added gives its folder a new time, each instance is a device of
// its own, so that nothing known of another's folders holds for its own), with a clock that the
// test sets and a count of the folders read whole.
class ClockedFolders {
 public:
  test_support::MemoryHostFiles host;
  test_support::MemoryFileService& folders = host.files;

  void add(const std::filesystem::path& file) { folders.put(file, ""); }
  int reads() const { return folders.folder_reads; }
  platform::FolderStamp stamp(const std::filesystem::path& folder) {
    return platform::folder_stamp(folders.stat(folder).value);
  }
  // The clock in the same second as the folder's last change.
  void just_after_change_of(const std::filesystem::path& folder) {
    folders.time_now = stamp(folder).modified;
  }
  void long_after_every_change() { folders.time_now = {2'000'000'000, 0}; }
  // Whether asking for the folder's table and its kind read it, each.
  std::pair<bool, bool> read_again(const std::filesystem::path& folder) {
    int before = reads();
    dos_name_table(folder);
    const bool table_read = reads() > before;
    before = reads();
    area_kind(folder);
    return {table_read, reads() > before};
  }
};

struct KnownFolders : ::testing::Test {
  test_support::EnvironmentSetting kept_in{"XDG_STATE_HOME", "/state"};  // in the memory too
  ClockedFolders host;

  // The area records of the test's device that this process hands a command, as bytes.
  std::vector<std::string> handed_on_areas() {
    std::vector<std::string> areas;
    const std::string device = std::to_string(host.stamp("/").device);
    for (const platform::ReportRecord& record : names_known())
      if (record.kind == "area" && record.field(0) == device)
        areas.push_back(platform::encoded_record(record));
    return areas;
  }
  std::string encoded_area(const std::filesystem::path& folder, const AreaKind& kind) {
    return platform::encoded_record(area_record(host.stamp(folder), kind));
  }
};

// A folder read within the clock tick of its last change may change again without a new time: it
// is read anew each time it is asked for, until a read when its time is old enough, which holds.
TEST_F(KnownFolders, AFolderReadInTheTickOfItsLastChangeIsReadAnew) {
  host.add("/bbs/AREA/README.TXT");
  host.just_after_change_of("/bbs/AREA");
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(true, true));
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(true, true));
  EXPECT_EQ(known_folder(host.stamp("/bbs/AREA")), nullptr);
  EXPECT_FALSE(known_spellings(host.stamp("/bbs/AREA"), "README.TXT"));

  host.long_after_every_change();
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(true, true));
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(false, false));
  EXPECT_EQ(known_spellings(host.stamp("/bbs/AREA"), "README.TXT"), std::vector<std::string>{"README.TXT"});
}

// A change from outside gives the folder a new time: its table and its kind are both read anew,
// and they tell of the new entry.
TEST_F(KnownFolders, AChangedFolderDropsBothAnswers) {
  host.add("/bbs/AREA/OLD1.TXT");
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(true, true));
  EXPECT_TRUE(area_kind("/bbs/AREA")->only_upper);

  host.add("/bbs/AREA/a-long-name.txt");
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(true, true));
  EXPECT_FALSE(area_kind("/bbs/AREA")->only_upper);
  EXPECT_NE(dos_name_table("/bbs/AREA")->find_dos("A-LONG~1.TXT"), nullptr);
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(false, false));
}

// A copy of ours writes an upper-case 8.3 name: the area's kind holds at the folder's new time, even
// within the tick of the copy, and is what the run hands the next command; the table, which lacks
// the new entry, is read anew. Any other change, ours too, drops both.
TEST_F(KnownFolders, ACopyOfOursKeepsTheKindAndNotTheTable) {
  host.add("/bbs/AREA/OLD1.TXT");
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(true, true));

  host.add("/bbs/AREA/NEW1.TXT");
  host.just_after_change_of("/bbs/AREA");
  copied_into_area("/bbs/AREA");
  int before = host.reads();
  EXPECT_TRUE(area_kind("/bbs/AREA")->only_upper);
  EXPECT_EQ(host.reads(), before);
  EXPECT_NE(dos_name_table("/bbs/AREA")->find_dos("NEW1.TXT"), nullptr);
  EXPECT_GT(host.reads(), before);

  EXPECT_EQ(handed_on_areas(), std::vector<std::string>{encoded_area("/bbs/AREA", {true, true, {}})});

  host.add("/bbs/AREA/NEW2.TXT");
  forget_dos_name_table("/bbs/AREA");  // a file made, as the file services make one
  EXPECT_EQ(host.read_again("/bbs/AREA"), std::pair(true, true));
}

// Only a settled kind is handed to another process: one read in the tick of the area's change would
// not hold there either.
TEST_F(KnownFolders, OnlySettledKindsAreHandedOn) {
  host.add("/bbs/FRESH/OLD1.TXT");
  host.add("/bbs/SETTLED/OLD1.TXT");
  area_kind("/bbs/SETTLED");
  host.just_after_change_of("/bbs/FRESH");
  area_kind("/bbs/FRESH");
  EXPECT_EQ(handed_on_areas(), std::vector<std::string>{encoded_area("/bbs/SETTLED", {true, true, {}})});
}

}  // namespace
}  // namespace dosfs
