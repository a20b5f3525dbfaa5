// The run journal and quilldock --undo: a run taken back gives back the drives byte for byte, a
// change made since is refused with nothing changed, and a kill at any journal step leaves a
// state that --undo takes back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/drive_trees.h"
#include "tests/background_run.h"
#include "tests/scripted_run.h"
#include "tests/small_disk.h"
#include "tests/undo_board.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using test_support::DriveTrees;
using test_support::trees_of;

class RunUndo : public ::testing::Test {
 protected:
  TempDrives drives;
};

struct BoardCase {
  const char* name;
  std::function<void(const TempDrives&)> make;
  std::string input;
};

class RunThenUndo : public RunUndo, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(RunThenUndo, GivesBackTheDriveTreesByteForByte) {
  GetParam().make(drives);
  DriveTrees before = trees_of(drives);
  ChildResult run = run_quilldock_with_arguments(drives, {}, GetParam().input);
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  EXPECT_EQ(run.errors, "");
  ASSERT_FALSE(trees_of(drives) == before);

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.output << undo.errors;
  DriveTrees after = trees_of(drives);
  EXPECT_EQ(after.c, before.c);
  EXPECT_EQ(after.d, before.d);
  // What it did, by DOS name and host path.
  EXPECT_NE(
      undo.output.find("Removed D:\\GAMES\\NEW.TXT (" + drives.path('D', "GAMES/NEW.TXT").string() + ")"),
      std::string::npos)
      << undo.output;

  // Nothing is left to take back, and a second undo changes nothing.
  ChildResult again = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.output, "No run in the journal is left to take back.\n");
  EXPECT_TRUE(trees_of(drives) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, RunThenUndo,
    ::testing::Values(BoardCase{"EarlierFilesAndAReplacedCopy", make_board, board_replies},
                      BoardCase{"AnEmptyBoard",
                                [](const TempDrives& drives) {
                                  drives.write('C', "UPLOADS/NEW.TXT", "a new file\r\n");
                                  fs::create_directories(drives.path('D', "GAMES"));
                                },
                                replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "y", "5"})},
                      // An upload of 2 MiB is hashed on a thread of its own while its COPY runs.
                      BoardCase{"ABigUploadHashedDuringItsCopy",
                                [](const TempDrives& drives) {
                                  std::string big(2 << 20, '\0');
                                  for (std::size_t i = 0; i < big.size(); ++i)
                                    big[i] = static_cast<char>(i * 7 % 251);
                                  drives.write('C', "UPLOADS/NEW.TXT", big);
                                  fs::create_directories(drives.path('D', "GAMES"));
                                },
                                replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "n"})},
                      // A host name that is no DOS name is copied by its alias; a lower-case host file is the
                      // DOS name that a copy replaces.
                      BoardCase{"HostNamesThatAreNoDosNames",
                                [](const TempDrives& drives) {
                                  drives.write('C', "UPLOADS/A Long Name.txt", "one\r\n");
                                  drives.write('C', "UPLOADS/NEW.TXT", "a new file\r\n");
                                  drives.write('C', "UPLOADS/same.txt", "the newer same\r\n");
                                  drives.write('D', "GAMES/same.txt", "the earlier same\r\n");
                                },
                                replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "n", "y", "D:\\GAMES", "2",
                                         "n", "y", "D:\\GAMES", "3", "n"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunUndo, TheUndoneRunIsReportedInDosNamesAndHostPaths) {
  make_board(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  auto host = [&](char drive, const std::string& below) {
    return " (" + drives.path(drive, below).string() + ")";
  };
  for (const std::string& line :
       {"Cut C:\\TEMP\\COSTFILE.DAT" + host('C', "TEMP/COSTFILE.DAT") +
            " back to its 20 bytes before the run",
        "Put back the earlier D:\\GAMES\\SAME.TXT" + host('D', "GAMES/SAME.TXT"),
        "Removed D:\\GAMES\\NEW.TXT" + host('D', "GAMES/NEW.TXT"),
        "Put back the earlier C:\\TEMP\\WORKFILE.DAT" + host('C', "TEMP/WORKFILE.DAT"),
        "Put back the earlier C:\\TEMP\\FILES.BBS" + host('C', "TEMP/FILES.BBS"),
        "Put back the earlier C:\\TEMP\\FILELIST.BBS" + host('C', "TEMP/FILELIST.BBS"),
        std::string("The run is taken back.")})
    EXPECT_NE(undo.output.find(line + "\n"), std::string::npos) << line << "\n" << undo.output;
}

// --undo --dry-run lists what --undo would do, step by step with the host paths, changes nothing
// (not even a lock file in C:\TEMP or a record in the journal), and ends as --undo would: 0, or 1
// with the conflicts listed.
TEST_F(RunUndo, ADryRunListsTheStepsAndChangesNothing) {
  make_board(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  DriveTrees after_run = trees_of(drives);
  std::string journal = read_file(steps_file(drives));
  auto host = [&](char drive, const std::string& below) {
    return " (" + drives.path(drive, below).string() + ")";
  };

  ChildResult dry = run_quilldock_with_arguments(drives, {"--undo", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.output;
  EXPECT_EQ(dry.output.find("What taking back run 1 of "), 0u) << dry.output;
  std::size_t at = 0;
  for (const std::string& line :
       {"Would cut C:\\TEMP\\COSTFILE.DAT" + host('C', "TEMP/COSTFILE.DAT") +
            " back to its 20 bytes before the run",
        "Would put back the earlier D:\\GAMES\\SAME.TXT" + host('D', "GAMES/SAME.TXT"),
        "Would remove D:\\GAMES\\NEW.TXT" + host('D', "GAMES/NEW.TXT"),
        "Would put back the earlier C:\\TEMP\\WORKFILE.DAT" + host('C', "TEMP/WORKFILE.DAT"),
        std::string("quilldock --undo would take the run back.")}) {
    at = dry.output.find(line + "\n", at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << dry.output;
  }
  EXPECT_TRUE(trees_of(drives) == after_run);
  EXPECT_EQ(read_file(steps_file(drives)), journal);

  // With a conflict: listed, and the status that --undo would end with.
  drives.write('D', "GAMES/NEW.TXT", "edited since\r\n");
  DriveTrees edited = trees_of(drives);
  ChildResult conflict = run_quilldock_with_arguments(drives, {"--undo", "--dry-run"});
  EXPECT_EQ(conflict.status, 1) << conflict.output;
  EXPECT_NE(conflict.output.find("Conflict: D:\\GAMES\\NEW.TXT"), std::string::npos) << conflict.output;
  ChildResult forced = run_quilldock_with_arguments(drives, {"--undo", "--force", "--dry-run"});
  EXPECT_EQ(forced.status, 1) << forced.output;
  EXPECT_NE(forced.output.find("Would leave as it is: D:\\GAMES\\NEW.TXT"), std::string::npos)
      << forced.output;
  EXPECT_TRUE(trees_of(drives) == edited);
  EXPECT_EQ(read_file(steps_file(drives)), journal);

  // The undo then does what the dry run listed.
  EXPECT_EQ(run_quilldock_with_arguments(drives, {"--undo", "--force"}).status, 1);
  EXPECT_EQ(drives.read('D', "GAMES/NEW.TXT"), "edited since\r\n");
}

// A change made since the run, to one file.
struct ConflictCase {
  const char* name;
  char drive;
  std::string below;  // the file changed
  std::function<void(const fs::path&)> change;
  std::string conflict;  // the report's line
};

class UndoConflict : public RunUndo, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(UndoConflict, IsListedWithNothingChangedAndForceLeavesOnlyIt) {
  const ConflictCase& c = GetParam();
  make_board(drives);
  DriveTrees before = trees_of(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  c.change(drives.path(c.drive, c.below));
  DriveTrees changed = trees_of(drives);

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 1) << undo.output;
  EXPECT_NE(undo.output.find(c.conflict), std::string::npos) << undo.output;
  EXPECT_NE(undo.output.find("Nothing was changed."), std::string::npos) << undo.output;
  EXPECT_TRUE(trees_of(drives) == changed) << "a refused undo changes nothing";

  // --force takes back everything else; the changed file stays as it was changed.
  ChildResult forced = run_quilldock_with_arguments(drives, {"--undo", "--force"});
  EXPECT_EQ(forced.status, 1) << forced.output;
  EXPECT_NE(forced.output.find("Left as it is: "), std::string::npos) << forced.output;
  DriveTrees expected = before;
  auto& tree = c.drive == 'C' ? expected.c : expected.d;
  auto& now = c.drive == 'C' ? changed.c : changed.d;
  if (now.count(c.below))
    tree[c.below] = now[c.below];
  else
    tree.erase(c.below);
  DriveTrees after = trees_of(drives);
  EXPECT_EQ(after.c, expected.c);
  EXPECT_EQ(after.d, expected.d);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UndoConflict,
    ::testing::Values(ConflictCase{"ACopyEdited", 'D', "GAMES/NEW.TXT",
                                   [](const fs::path& p) { write_file(p, "edited since\r\n"); },
                                   "Conflict: D:\\GAMES\\NEW.TXT"},
                      ConflictCase{"ACopyGone", 'D', "GAMES/NEW.TXT",
                                   [](const fs::path& p) { fs::remove(p); }, "Conflict: D:\\GAMES\\NEW.TXT"},
                      ConflictCase{"AReplacingCopyEdited", 'D', "GAMES/SAME.TXT",
                                   [](const fs::path& p) { write_file(p, "edited since\r\n"); },
                                   "Conflict: D:\\GAMES\\SAME.TXT"},
                      ConflictCase{"TheCostFileRewritten", 'C', "TEMP/COSTFILE.DAT",
                                   [](const fs::path& p) { write_file(p, "NEW.TXT        5 \r\n"); },
                                   "Conflict: C:\\TEMP\\COSTFILE.DAT"},
                      ConflictCase{"TheWorkFileChanged", 'C', "TEMP/WORKFILE.DAT",
                                   [](const fs::path& p) { write_file(p, read_file(p) + "MORE.ZIP\r\n"); },
                                   "Conflict: C:\\TEMP\\WORKFILE.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines appended to the cost file after the run are not the run's: cutting them away would lose
// them, so the undo refuses; --force cuts back to the length before the run, whose first part
// is still as it was.
TEST_F(RunUndo, CostsAppendedSinceAreAConflictThatForceCutsAway) {
  make_board(drives);
  DriveTrees before = trees_of(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  fs::path cost = drives.path('C', "TEMP/COSTFILE.DAT");
  write_file(cost, read_file(cost) + "LATER.ZIP      9 \r\n");
  EXPECT_EQ(run_quilldock_with_arguments(drives, {"--undo"}).status, 1);
  ChildResult forced = run_quilldock_with_arguments(drives, {"--undo", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.output;
  EXPECT_TRUE(trees_of(drives) == before) << forced.output;
}

// The kill points of a run and of an undo, counted from 1: the program ends with SIGKILL before
// the K-th change of the host's files that its journal makes, as a crash would. Every K up to the
// first that the program outlives is tried.
const char* const kill_setting = "QUILLDOCK_TEST_KILL_AT_JOURNAL_STEP";

// Runs quilldock on the board with these arguments and replies, killed at the K-th journal step.
ChildResult run_killed_at(const TempDrives& board, int k, const std::vector<std::string>& arguments,
                          const std::string& input) {
  auto environment = board.environment();
  environment[kill_setting] = std::to_string(k);
  return run_with_arguments(built_program("quilldock-with-kill-points"), arguments, input, environment,
                            board.path('C', "TEMP"));
}

// The --undo after a kill takes back what is left, or finds nothing to do (killed before the run's
// first whole record, or after an undo's last), and either way the drive trees are as they were.
void expect_undo_gives_back(const TempDrives& board, const DriveTrees& before) {
  ChildResult undo = run_quilldock_with_arguments(board, {"--undo"});
  if (undo.output != "No run in the journal is left to take back.\n") {
    EXPECT_EQ(undo.status, 0) << undo.output;
  }
  DriveTrees after = trees_of(board);
  EXPECT_EQ(after.c, before.c) << undo.output;
  EXPECT_EQ(after.d, before.d) << undo.output;
}

TEST_F(RunUndo, AKillAtEveryStepOfTheRunLeavesARunThatUndoTakesBack) {
  int points = 0;
  for (int k = 1; k < 200; ++k) {
    SCOPED_TRACE("killed at journal step " + std::to_string(k));
    TempDrives board;
    make_board(board);
    DriveTrees before = trees_of(board);
    ChildResult run = run_killed_at(board, k, {}, board_replies);
    if (run.status != 128 + 9) {
      EXPECT_EQ(run.status, 0) << run.output;
      break;
    }
    ++points;
    expect_undo_gives_back(board, before);
  }
  EXPECT_GT(points, 10);
}

// The work-file lines that the journal records are the lines that the run writes, byte for byte,
// for names, destinations and numbers of every width (one longer than a print zone too), a cost
// left from the file before, and a destination of "0", which gets no line.
TEST_F(RunUndo, TheJournalsWorkFileLinesAreTheWorkFile) {
  drives.write('C', "UPLOADS/A.TXT", "a\r\n");
  drives.write('C', "UPLOADS/LONGNAME.ZIP", "b\r\n");
  drives.write('C', "UPLOADS/C.TXT", "c\r\n");
  drives.write('C', "UPLOADS/D.TXT", "d\r\n");
  fs::create_directories(drives.path('D', "GAMES/FARTHER/DOWN"));
  ChildResult run = run_quilldock_with_arguments(
      drives, {},
      replies({"C:\\UPLOADS", "y",     "D:\\GAMES", "1",    "y", "-2.5", "y", "D:\\GAMES\\FARTHER\\DOWN",
               "12345",       "n",     "y",         "0",    "3", "n",    "n", "y",
               "D:\\GAMES",   "0.125", "y",         "1E+10"}));
  ASSERT_EQ(run.status, 0) << run.output;
  std::map<std::uint64_t, std::string> lines;
  for (const auto& record : read_steps(steps_file(drives)))
    if (record.kind == "work-line") lines[record.count_field(0)] = record.field(1);
  std::string recorded;
  for (const auto& [seq, line] : lines) recorded += line;
  EXPECT_EQ(recorded, drives.read('C', "TEMP/WORKFILE.DAT"));
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 3) << recorded;
}

// After a kill -9 of a run, a work file edited by hand holds what no state of the run's work file
// could: a conflict, and nothing changed; --force leaves it as edited.
TEST_F(RunUndo, AWorkFileEditedAfterAKillIsAConflict) {
  make_board(drives);
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun running(built_program("quilldock"), replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "y", "5"}),
                        drives.environment(), drives.path('C', "TEMP"), open_input);
  ASSERT_TRUE(eventually([&] { return drives.exists('D', "GAMES/NEW.TXT"); })) << running.output();
  running.send_signal(SIGKILL);
  ASSERT_EQ(running.wait_for_exit(), 128 + SIGKILL);
  fs::path work = drives.path('C', "TEMP/WORKFILE.DAT");
  write_file(work, read_file(work) + "HAND.ZIP      D:\\GAMES       9             0 \r\n");
  // The killed run's lock file is taken over and removed by the next one to lock C:\TEMP.
  fs::remove(drives.path('C', "TEMP/.quilldock-run-lock"));
  DriveTrees edited = trees_of(drives);

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 1) << undo.output;
  EXPECT_NE(undo.output.find("Conflict: C:\\TEMP\\WORKFILE.DAT"), std::string::npos) << undo.output;
  EXPECT_TRUE(trees_of(drives) == edited);
  ChildResult forced = run_quilldock_with_arguments(drives, {"--undo", "--force"});
  EXPECT_NE(forced.output.find("Left as it is: C:\\TEMP\\WORKFILE.DAT"), std::string::npos) << forced.output;
  EXPECT_EQ(read_file(work), edited.c["TEMP/WORKFILE.DAT"]);
  EXPECT_FALSE(drives.exists('D', "GAMES/NEW.TXT"));
}

// A crash of the system (not only a kill) may lose the records that go to the disk with the next
// flushed one ("copy-done", "cost") while they are the journal's last: they are cut from the end
// after each kill, and the undo still gives everything back.
TEST_F(RunUndo, ACrashThatLosesTheRecordsNotYetFlushedLeavesARunThatUndoTakesBack) {
  int cut = 0;
  for (int k = 1; k < 200; ++k) {
    SCOPED_TRACE("crashed at journal step " + std::to_string(k));
    TempDrives board;
    make_board(board);
    DriveTrees before = trees_of(board);
    ChildResult run = run_killed_at(board, k, {}, board_replies);
    if (run.status != 128 + 9) break;
    fs::path steps = board.state() / "quilldock" / "journal" / "run-000001" / "steps";
    if (!fs::exists(steps)) continue;
    std::string journal = read_file(steps);
    std::size_t kept = journal.size();
    while (kept > 0) {
      std::size_t start = kept < 2 ? std::string::npos : journal.rfind('\n', kept - 2);
      start = start == std::string::npos ? 0 : start + 1;
      std::string_view line = std::string_view(journal).substr(start, kept - start);
      if (!line.starts_with("copy-done ") && !line.starts_with("cost ")) break;
      kept = start;
    }
    if (kept == journal.size()) continue;
    ++cut;
    write_file(steps, journal.substr(0, kept));
    expect_undo_gives_back(board, before);
  }
  EXPECT_GT(cut, 3);
}

TEST_F(RunUndo, AKillAtEveryStepOfTheUndoIsFinishedByTheNextUndo) {
  int points = 0;
  for (int k = 1; k < 200; ++k) {
    SCOPED_TRACE("undo killed at journal step " + std::to_string(k));
    TempDrives board;
    make_board(board);
    DriveTrees before = trees_of(board);
    ASSERT_EQ(run_quilldock_with_arguments(board, {}, board_replies).status, 0);
    ChildResult killed = run_killed_at(board, k, {"--undo"}, "");
    if (killed.status != 128 + 9) {
      EXPECT_EQ(killed.status, 0) << killed.output;
      break;
    }
    ++points;
    expect_undo_gives_back(board, before);
  }
  EXPECT_GT(points, 5);
}

TEST_F(RunUndo, HistoryListsTheRunsNewestFirstWithWhatTheyAddedAndWhetherTakenBack) {
  make_board(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  drives.write('C', "LATER/LAST.TXT", "last\r\n");
  ASSERT_EQ(
      run_quilldock_with_arguments(drives, {}, replies({"C:\\LATER", "y", "D:\\GAMES", "4", "n"})).status, 0);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {"--undo"}).status, 0);

  ChildResult history = run_quilldock_with_arguments(drives, {"--history"});
  EXPECT_EQ(history.status, 0);
  const std::string& text = history.output;
  std::size_t second = text.find("Run 2  ");
  std::size_t first = text.find("Run 1  ");
  ASSERT_NE(second, std::string::npos) << text;
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_LT(second, first) << text;
  EXPECT_NE(text.find("  from C:\\LATER  ended normally, taken back\n  LAST.TXT     to D:\\GAMES, area 4\n",
                      second),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  from C:\\UPLOADS  ended normally, not taken back\n"
                      "  NEW.TXT      to D:\\GAMES, area 1, cost 5\n"
                      "  SAME.TXT     to D:\\GAMES, area 2, cost 7\n",
                      first),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find("The journal " + (drives.state() / "quilldock" / "journal").string() + " holds 2 runs in "),
      std::string::npos)
      << text;
}

// The journal keeps the newest 30 runs; a new run removes the oldest.
TEST_F(RunUndo, TheJournalKeepsTheNewest30Runs) {
  fs::create_directories(drives.path('C', "UPLOADS"));
  for (int run = 1; run <= 31; ++run)
    ASSERT_EQ(run_quilldock_with_arguments(drives, {}, replies({"C:\\UPLOADS"})).status, 0);
  fs::path journal = drives.state() / "quilldock" / "journal";
  EXPECT_FALSE(fs::exists(journal / "run-000001"));
  EXPECT_TRUE(fs::exists(journal / "run-000002"));
  EXPECT_TRUE(fs::exists(journal / "run-000031"));
  EXPECT_NE(run_quilldock_with_arguments(drives, {"--history"}).output.find(" holds 30 runs in "),
            std::string::npos);
}

// A stray folder run-999999 (a restored backup, a mkdir) moves the next run to run-1000000, which
// --history lists and --undo takes back first.
TEST_F(RunUndo, RunNumbersGrowPastSixDigits) {
  make_board(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  fs::create_directory(drives.state() / "quilldock" / "journal" / "run-999999");
  drives.write('C', "LATER/LAST.TXT", "last\r\n");
  ASSERT_EQ(
      run_quilldock_with_arguments(drives, {}, replies({"C:\\LATER", "y", "D:\\GAMES", "4", "n"})).status, 0);
  EXPECT_TRUE(fs::exists(drives.state() / "quilldock" / "journal" / "run-1000000" / "steps"));

  std::string history = run_quilldock_with_arguments(drives, {"--history"}).output;
  EXPECT_EQ(history.find("Run 1000000  "), 0u) << history;
  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.output;
  EXPECT_EQ(undo.output.find("Taking back run 1000000 of "), 0u) << undo.output;
  EXPECT_FALSE(drives.exists('D', "GAMES/LAST.TXT"));
  EXPECT_TRUE(drives.exists('D', "GAMES/NEW.TXT"));
}

// One byte changed in the middle of a journal, with whole lines after it, is damage and no torn
// end: the undo claims nothing and writes nothing past it; --force takes back what the lines
// before it prove (here the first copy, the listings, the costs) and leaves the rest (the second
// copy, and the work file, whose second line the lines before the damage do not know).
TEST_F(RunUndo, DamageInTheMiddleOfAJournalIsSaidAndForceTakesBackWhatIsProven) {
  make_board(drives);
  DriveTrees before = trees_of(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  std::string work_file = drives.read('C', "TEMP/WORKFILE.DAT");
  fs::path steps = steps_file(drives);
  std::string journal = read_file(steps);
  std::size_t second_copy = journal.find("copy-intended 2 SAME.TXT ");
  ASSERT_NE(second_copy, std::string::npos) << journal;
  journal[second_copy + 17] = 'X';
  write_file(steps, journal);
  std::size_t line = std::count(journal.begin(), journal.begin() + second_copy, '\n') + 1;
  DriveTrees damaged = trees_of(drives);

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 1) << undo.output;
  EXPECT_NE(undo.output.find("The journal of run 1 is damaged at line " + std::to_string(line) + ": "),
            std::string::npos)
      << undo.output;
  EXPECT_NE(undo.output.find("Nothing was taken back;"), std::string::npos) << undo.output;
  EXPECT_TRUE(trees_of(drives) == damaged);
  EXPECT_EQ(read_file(steps), journal) << "nothing is appended past the damage";
  EXPECT_NE(
      run_quilldock_with_arguments(drives, {"--history"}).output.find("  its journal is damaged at line "),
      std::string::npos);

  ChildResult forced = run_quilldock_with_arguments(drives, {"--undo", "--force"});
  EXPECT_EQ(forced.status, 1) << forced.output;
  EXPECT_NE(forced.output.find("The run is taken back in part.\n"), std::string::npos) << forced.output;
  DriveTrees expected = before;
  expected.d["GAMES/SAME.TXT"] = "the newer SAME\r\n";
  expected.c["TEMP/WORKFILE.DAT"] = work_file;
  DriveTrees after = trees_of(drives);
  EXPECT_EQ(after.c, expected.c) << forced.output;
  EXPECT_EQ(after.d, expected.d) << forced.output;
  EXPECT_EQ(read_file(steps_file(drives).parent_path() / "steps.damaged"),
            journal.substr(journal.rfind('\n', second_copy) + 1));
  EXPECT_EQ(run_quilldock_with_arguments(drives, {"--undo"}).output,
            "No run in the journal is left to take back.\n");
}

// A journal that cannot be written changes nothing of the run but says so at its end.
TEST_F(RunUndo, AJournalThatCannotBeWrittenLeavesTheRunAsItIsAndSaysSo) {
  make_board(drives);
  write_file(drives.state(), "a file where the state folder should be");
  ChildResult run = run_quilldock_with_arguments(drives, {}, board_replies);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(drives.read('D', "GAMES/NEW.TXT"), "a new file\r\n");
  EXPECT_NE(run.errors.find("quilldock: the run journal is not whole"), std::string::npos) << run.errors;
}

TEST_F(RunUndo, AnUndoWhileARunHoldsTheTempFolderChangesNothing) {
  make_board(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun running(built_program("quilldock"), "", drives.environment(), drives.path('C', "TEMP"),
                        open_input);
  ASSERT_TRUE(running.wait_for_output("Where are the files")) << running.output();
  // As the running run holds it: with its lock file.
  DriveTrees after_run = trees_of(drives);
  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 73);
  EXPECT_EQ(undo.output, "Another run of quilldock or tollsum holds C:\\TEMP; nothing was taken back.\n");
  EXPECT_TRUE(trees_of(drives) == after_run);
  running.close_input();
  ASSERT_TRUE(running.wait_for_exit().has_value());
  EXPECT_EQ(run_quilldock_with_arguments(drives, {"--undo"}).status, 0);
}

// An undo where C: names another folder still locks the C:\TEMP that the run locked, and a run
// that is still going (its process there, no end written) is never taken back, even when its lock
// file was removed by hand. Once it has ended, the undo takes it back.
struct StillGoingCase {
  const char* name;
  bool lock_file_removed;
};

class UndoOfARunStillGoing : public RunUndo, public ::testing::WithParamInterface<StillGoingCase> {};

TEST_P(UndoOfARunStillGoing, ChangesNothing) {
  make_board(drives);
  DriveTrees before = trees_of(drives);
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun running(built_program("quilldock"), replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "y", "5"}),
                        drives.environment(), drives.path('C', "TEMP"), open_input);
  ASSERT_TRUE(eventually([&] { return drives.exists('D', "GAMES/NEW.TXT"); })) << running.output();
  if (GetParam().lock_file_removed) fs::remove(drives.path('C', "TEMP/.quilldock-run-lock"));

  TempDrives elsewhere;
  auto other_c = drives.environment();
  other_c["QUILLDOCK_DRIVE_C"] = elsewhere.root('C').string();
  ChildResult undo =
      run_with_arguments(built_program("quilldock"), {"--undo"}, "", other_c, elsewhere.root('C'));
  EXPECT_EQ(undo.status, 73) << undo.output;
  EXPECT_NE(undo.output.find("; nothing was taken back.\n"), std::string::npos) << undo.output;
  EXPECT_EQ(drives.read('D', "GAMES/NEW.TXT"), "a new file\r\n");

  running.write_input(replies({"y", "D:\\GAMES", "2", "y", "7", "n"}));
  running.close_input();
  ASSERT_EQ(running.wait_for_exit(), 0) << running.output();
  EXPECT_NE(drives.read('C', "TEMP/WORKFILE.DAT").find("NEW.TXT"), std::string::npos);
  ChildResult later =
      run_with_arguments(built_program("quilldock"), {"--undo"}, "", other_c, elsewhere.root('C'));
  EXPECT_EQ(later.status, 0) << later.output;
  DriveTrees after = trees_of(drives);
  EXPECT_EQ(after.c, before.c);
  EXPECT_EQ(after.d, before.d);
}

INSTANTIATE_TEST_SUITE_P(Locks, UndoOfARunStillGoing,
                         ::testing::Values(StillGoingCase{"ItsLockHeld", false},
                                           StillGoingCase{"ItsLockFileRemoved", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another run on the C:\TEMP of the run to be taken back (one that keeps its journal elsewhere)
// holds off an undo where C: names another folder.
TEST_F(RunUndo, AnUndoWhereCNamesAnotherFolderLocksTheRunsOwnTemp) {
  make_board(drives);
  DriveTrees before = trees_of(drives);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {}, board_replies).status, 0);
  TempDrives elsewhere;
  auto own_journal = drives.environment();
  own_journal["XDG_STATE_HOME"] = elsewhere.state().string();
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun running(built_program("quilldock"), "", own_journal, drives.path('C', "TEMP"), open_input);
  ASSERT_TRUE(running.wait_for_output("Where are the files")) << running.output();
  DriveTrees held = trees_of(drives);

  auto other_c = drives.environment();
  other_c["QUILLDOCK_DRIVE_C"] = elsewhere.root('C').string();
  ChildResult undo =
      run_with_arguments(built_program("quilldock"), {"--undo"}, "", other_c, elsewhere.root('C'));
  EXPECT_EQ(undo.status, 73) << undo.output;
  EXPECT_EQ(undo.output, "Another run of quilldock or tollsum holds C:\\TEMP of run 1 (" +
                             drives.path('C', "TEMP").string() + "); nothing was taken back.\n");
  EXPECT_TRUE(trees_of(drives) == held);

  running.close_input();
  ASSERT_TRUE(running.wait_for_exit().has_value());
  EXPECT_EQ(
      run_with_arguments(built_program("quilldock"), {"--undo"}, "", other_c, elsewhere.root('C')).status, 0);
  EXPECT_TRUE(trees_of(drives) == before);
}

// A step that the host refuses (here D: is mounted read-only) is reported, and the undo stays
// open: the next undo, once the disk takes writes again, takes back the rest.
TEST_F(RunUndo, AStepTheHostRefusesIsTriedAgainByTheNextUndo) {
  SmallDisk disk(1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no small disk could be mounted here";
  drives.write('C', "UPLOADS/NEW.TXT", "a new file\r\n");
  fs::create_directories(disk.folder() / "GAMES");
  auto on_disk = [&](std::map<std::string, std::string> environment) {
    environment["QUILLDOCK_DRIVE_D"] = disk.folder().string();
    return environment;
  };
  auto tree = [&] {
    return std::make_pair(test_support::tree_of(drives.root('C')), test_support::tree_of(disk.folder()));
  };
  auto before = tree();
  ASSERT_EQ(
      run_with_arguments(built_program("quilldock"), {}, replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "n"}),
                         on_disk(drives.environment()), drives.path('C', "TEMP"))
          .status,
      0);
  auto remount = [&](unsigned long flags) {
    return mount("tmpfs", disk.folder().c_str(), "tmpfs", MS_REMOUNT | flags, nullptr) == 0;
  };
  if (!remount(MS_RDONLY)) GTEST_SKIP() << "the small disk cannot be made read-only here";
  ChildResult refused = run_with_arguments(built_program("quilldock"), {"--undo"}, "",
                                           on_disk(drives.environment()), drives.path('C', "TEMP"));
  ASSERT_TRUE(remount(0));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("Could not take back: D:\\GAMES\\NEW.TXT"), std::string::npos)
      << refused.output;
  EXPECT_NE(refused.output.find("quilldock --undo tries the rest again."), std::string::npos)
      << refused.output;

  ChildResult again = run_with_arguments(built_program("quilldock"), {"--undo"}, "",
                                         on_disk(drives.environment()), drives.path('C', "TEMP"));
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(tree() == before) << again.output;
}

// A COPY that failed onto an existing file (here a full D:, with the journal on another file
// system, where the replaced file is kept as a full copy) left the file as it was: nothing to take
// back, and no conflict.
TEST_F(RunUndo, AFailedCopyIsNothingToTakeBack) {
  SmallDisk disk(2 * 4096);
  if (!disk.mounted()) GTEST_SKIP() << "no small disk could be mounted here";
  fs::create_directory_symlink(disk.folder(), drives.path('D', "FULL"));
  write_file(disk.folder() / "A.TXT", "the copy of an earlier day\r\n");
  drives.write('C', "UPLOADS/A.TXT", std::string(16 * 1024, 'a'));
  DriveTrees before = trees_of(drives);
  auto disk_before = test_support::tree_of(disk.folder());
  ChildResult run =
      run_quilldock_with_arguments(drives, {}, replies({"C:\\UPLOADS", "y", "D:\\FULL", "1", "n"}));
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  ASSERT_NE(run.output.find("Insufficient disk space"), std::string::npos) << run.output;

  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.output;
  EXPECT_EQ(undo.output.find("Conflict"), std::string::npos) << undo.output;
  EXPECT_TRUE(trees_of(drives).c == before.c) << "the C:\\TEMP files are put back";
  EXPECT_EQ(test_support::tree_of(disk.folder()), disk_before);
}

// A replaced file put back across file systems (D: on a disk of its own, the journal in /tmp)
// keeps its mode, owner and times, as a rename on one file system does.
TEST_F(RunUndo, AFilePutBackAcrossFileSystemsKeepsItsModeOwnerAndTimes) {
  SmallDisk disk(1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no small disk could be mounted here";
  drives.write('C', "UPLOADS/SAME.TXT", "the newer SAME\r\n");
  fs::path earlier = disk.folder() / "GAMES" / "SAME.TXT";
  write_file(earlier, "the earlier SAME\r\n");
  ASSERT_EQ(::chmod(earlier.c_str(), 0640), 0);
  ASSERT_EQ(::chown(earlier.c_str(), 65533, 65533), 0);
  const struct timespec long_ago[2] = {{978307200, 5}, {978307200, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, earlier.c_str(), long_ago, 0), 0);
  struct stat before {};
  ASSERT_EQ(::stat(earlier.c_str(), &before), 0);

  auto environment = drives.environment();
  environment["QUILLDOCK_DRIVE_D"] = disk.folder().string();
  ASSERT_EQ(
      run_with_arguments(built_program("quilldock"), {}, replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "n"}),
                         environment, drives.path('C', "TEMP"))
          .status,
      0);
  ASSERT_EQ(read_file(earlier), "the newer SAME\r\n");
  ChildResult undo =
      run_with_arguments(built_program("quilldock"), {"--undo"}, "", environment, drives.path('C', "TEMP"));
  ASSERT_EQ(undo.status, 0) << undo.output;
  EXPECT_EQ(read_file(earlier), "the earlier SAME\r\n");
  struct stat after {};
  ASSERT_EQ(::stat(earlier.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, 65533u);
  EXPECT_EQ(after.st_gid, 65533u);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// The date of the newest run, as --history shows it ("Run 1  2026-12-20 14:05  ...").
std::string date_of_last_run(const std::string& history) {
  return history.substr(history.find("  ") + 2, 10);
}

TEST_F(RunUndo, AReUploadGetsTheDuplicateNoticeAndOtherFilesTheClassicTurn) {
  drives.write('C', "UPLOADS/NEW.TXT", "a new file\r\n");
  fs::create_directories(drives.path('D', "GAMES"));
  ASSERT_EQ(
      run_quilldock_with_arguments(drives, {}, replies({"C:\\UPLOADS", "y", "D:\\GAMES", "1", "n"})).status,
      0);
  std::string date = date_of_last_run(run_quilldock_with_arguments(drives, {"--history"}).output);

  // The same content under another name, and a file of the same size with other bytes.
  auto make_second_batch = [](const TempDrives& board) {
    board.write('C', "AGAIN/OTHER.TXT", "a new fil3\r\n");
    board.write('C', "AGAIN/RENAMED.TXT", "a new file\r\n");
    fs::create_directories(board.path('D', "GAMES"));
  };
  make_second_batch(drives);
  const std::string second_replies = replies({"C:\\AGAIN", "n", "n"});
  ChildResult second = run_quilldock_with_arguments(drives, {}, second_replies);
  EXPECT_EQ(second.status, 0) << second.output;
  const std::string notice = "Same content as NEW.TXT, added to D:\\GAMES on " + date + "\r\n";
  std::size_t at = second.output.find(notice);
  ASSERT_NE(at, std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("Same content as", at + 1), std::string::npos)
      << "one notice: " << second.output;
  // The notice stands just before RENAMED.TXT's add question, the second file's.
  EXPECT_EQ(second.output.substr(at + notice.size(), 46), "Do you wish to add this file to the database ?");
  EXPECT_NE(second.output.rfind("Do you wish to add this file to the database ? n\r\n", at),
            std::string::npos);

  // Without the notice line the run is the one a board without a journal sees.
  TempDrives fresh;
  make_second_batch(fresh);
  ChildResult classic = run_quilldock_with_arguments(fresh, {}, second_replies);
  EXPECT_EQ(std::string(second.output).erase(at, notice.size()), classic.output);

  // A copy taken back is no longer on the board: no notice.
  // The second run, which added nothing, and then the first.
  ASSERT_EQ(run_quilldock_with_arguments(drives, {"--undo"}).status, 0);
  ASSERT_EQ(run_quilldock_with_arguments(drives, {"--undo"}).status, 0);
  EXPECT_EQ(run_quilldock_with_arguments(drives, {}, second_replies).output.find("Same content as"),
            std::string::npos);
}

}  // namespace
}  // namespace tests
