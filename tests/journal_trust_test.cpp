// What --undo trusts in a journal: only a journal that is this user's own (the state folder, the
// journal folder, each run's folder and steps file owned by the user and writable by nobody
// else), and in it only records that stay within what their run could have written. Anything
// else is refused with nothing changed. Another owner needs root to give a file away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "testing/drive_trees.h"
#include "tests/scripted_run.h"
#include "tests/undo_board.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using quilldock::JournalRecord;
using test_support::DriveTrees;
using test_support::trees_of;

// No user of the system has it.
constexpr unsigned unused_id = 65533;

void give_away(const fs::path& path) { ASSERT_EQ(::chown(path.c_str(), unused_id, unused_id), 0) << path; }

struct ForeignCase {
  const char* name;
  bool needs_root;
  std::function<void(const fs::path& state)> change;  // on XDG_STATE_HOME's folders
};

class ForeignJournal : public ::testing::TestWithParam<ForeignCase> {
 protected:
  TempDrives drives;
};

TEST_P(ForeignJournal, IsRefusedByUndoAndHistoryAndNotWrittenByARun) {
  if (GetParam().needs_root && ::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  make_board(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  GetParam().change(drives.state());
  DriveTrees changed = trees_of(drives);

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 1) << undo.output;
  EXPECT_NE(undo.output.find("The journal is not this user's own: "), std::string::npos) << undo.output;
  EXPECT_NE(undo.output.find("; nothing was taken back.\n"), std::string::npos) << undo.output;
  EXPECT_TRUE(trees_of(drives) == changed) << "a refused undo changes nothing";

  ChildResult history = run_quilldock_with_arguments(drives, {"--history"});
  EXPECT_EQ(history.status, 1);
  EXPECT_EQ(history.output.find("Run 1"), std::string::npos) << history.output;

  // A run goes on as ever, without a journal: it neither writes nor prunes another user's.
  drives.write('C', "LATER/LAST.TXT", "last\r\n");
  ChildResult run =
      run_quilldock_with_arguments(drives, {}, replies({"C:\\LATER", "y", "D:\\GAMES", "4", "n"}));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.errors.find("quilldock: the run journal is not whole ("), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(steps_file(drives, 2)));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ForeignJournal,
    ::testing::Values(
        ForeignCase{"TheStateFolderIsAnotherUsers", true,
                    [](const fs::path& state) { give_away(state / "quilldock"); }},
        ForeignCase{"TheJournalFolderIsAnotherUsers", true,
                    [](const fs::path& state) { give_away(state / "quilldock" / "journal"); }},
        ForeignCase{"ARunFolderIsAnotherUsers", true,
                    [](const fs::path& state) { give_away(state / "quilldock" / "journal" / "run-000001"); }},
        ForeignCase{"AStepsFileIsAnotherUsers", true,
                    [](const fs::path& state) {
                      give_away(state / "quilldock" / "journal" / "run-000001" / "steps");
                    }},
        ForeignCase{"TheStateFolderIsWritableByOthers", false,
                    [](const fs::path& state) { fs::permissions(state / "quilldock", fs::perms(01777)); }},
        ForeignCase{
            "TheJournalFolderIsWritableByTheGroup", false,
            [](const fs::path& state) { fs::permissions(state / "quilldock" / "journal", fs::perms(0770)); }},
        ForeignCase{"AStepsFileIsWritableByOthers", false,
                    [](const fs::path& state) {
                      fs::permissions(state / "quilldock" / "journal" / "run-000001" / "steps",
                                      fs::perms(0606));
                    }},
        ForeignCase{"AStepsFileIsALink", false,
                    [](const fs::path& state) {
                      fs::path steps = state / "quilldock" / "journal" / "run-000001" / "steps";
                      fs::rename(steps, state / "elsewhere");
                      fs::create_symlink(state / "elsewhere", steps);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user plants a journal in a shared state folder (mode 1777, as a shared XDG_STATE_HOME
// is) whose run "made" a file of this user's and "replaced" another: the undo acts on neither.
TEST(PlantedJournal, InASharedStateFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting as another user needs root";
  TempDrives drives;
  fs::create_directories(drives.state());
  fs::permissions(drives.state(), fs::perms(01777));
  fs::path home = drives.root('C').parent_path() / "home";
  write_file(home / "delete-me", "this user's\n");
  write_file(home / "precious.txt", "this user's precious\n");
  fs::path run = drives.state() / "quilldock" / "journal" / "run-000001";
  fs::create_directories(run);
  write_file(run / "kept-work", "overwritten\n");
  write_steps(run / "steps",
              {{"run", {"1", "1798761600", "2026-12-20", "14:05"}},
               {"source", {"C:\\UPLOADS"}},
               {"kept", {"work", "C:\\TEMP\\WORKFILE.DAT", (home / "precious.txt").string(), "kept-work"}},
               {"copy-intended",
                {"1", "DELETE-ME", "D:\\", "1", "/nowhere", "", (home / "delete-me").string(), "12", "later",
                 "none", "none"}}});
  for (const auto& entry : fs::recursive_directory_iterator(drives.state() / "quilldock"))
    give_away(entry.path());
  give_away(drives.state() / "quilldock");
  DriveTrees before = trees_of(drives);

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 1) << undo.output;
  EXPECT_NE(undo.output.find("belongs to user 65533"), std::string::npos) << undo.output;
  EXPECT_EQ(read_file(home / "delete-me"), "this user's\n");
  EXPECT_EQ(read_file(home / "precious.txt"), "this user's precious\n");
  EXPECT_TRUE(trees_of(drives) == before);
}

// A record of the user's own journal that reaches past what its run could have written.
struct OutOfBoundsCase {
  const char* name;
  const char* kind;  // the first record of this kind is changed
  std::size_t field;
  std::function<std::string(const TempDrives&)> value;
};

class RecordOutOfBounds : public ::testing::TestWithParam<OutOfBoundsCase> {
 protected:
  TempDrives drives;
};

TEST_P(RecordOutOfBounds, IsRefusedBeforeAnythingIsChanged) {
  const OutOfBoundsCase& c = GetParam();
  make_board(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  std::vector<JournalRecord> records = read_steps(steps_file(drives));
  bool changed_one = false;
  for (JournalRecord& record : records) {
    if (record.kind != c.kind || changed_one) continue;
    // The copy that replaced a file, where there is one.
    if (record.kind == std::string("copy-intended") && record.field(9) == "none") continue;
    record.fields.at(c.field) = c.value(drives);
    changed_one = true;
  }
  ASSERT_TRUE(changed_one);
  write_steps(steps_file(drives), records);
  write_file(drives.root('C').parent_path() / "outside", "not the run's\n");
  DriveTrees before = trees_of(drives);

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo", "--force"});
  EXPECT_EQ(undo.status, 1) << undo.output;
  EXPECT_NE(
      undo.output.find("The journal of run 1 reaches past what the run could have written: its record "),
      std::string::npos)
      << undo.output;
  EXPECT_TRUE(trees_of(drives) == before) << undo.output;
  EXPECT_EQ(read_file(drives.root('C').parent_path() / "outside"), "not the run's\n");
}

std::string outside(const TempDrives& drives) {
  return (drives.root('C').parent_path() / "outside").string();
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordOutOfBounds,
    ::testing::Values(OutOfBoundsCase{"AKeptCopyOutsideTheRunsFolder", "copy-intended", 9,
                                      [](const TempDrives&) { return std::string("../../../outside"); }},
                      OutOfBoundsCase{
                          "ACopyTargetThatClimbs", "copy-intended", 6,
                          [](const TempDrives& d) { return d.path('D', "GAMES/../../outside").string(); }},
                      OutOfBoundsCase{"ACopyTargetThatIsNotItsDosName", "copy-intended", 6, outside},
                      OutOfBoundsCase{"AWorkFileOutsideTemp", "kept", 2, outside},
                      OutOfBoundsCase{"AKeptFileOutsideTheRunsFolder", "kept", 3,
                                      [](const TempDrives&) { return std::string("../../../outside"); }},
                      OutOfBoundsCase{"AFileOfTempThatNoRunRewrites", "kept", 0,
                                      [](const TempDrives&) { return std::string("other"); }},
                      OutOfBoundsCase{"ACostFileOutsideTemp", "cost-before", 1, outside},
                      OutOfBoundsCase{"ATempFolderElsewhere", "temp", 0,
                                      [](const TempDrives& d) { return d.root('D').string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tests
