// quilldock --record FILE: every reply as it was entered, one CR LF line each, and
// `quilldock < FILE` replays the run with the same screens and the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/drive_trees.h"
#include "tests/scripted_run.h"
#include "tests/small_disk.h"
#include "tests/upload_folder.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using test_support::DriveTrees;
using test_support::tree_of;
using test_support::trees_of;

// The same upload folder and areas in a fresh pair of drives.
void make_uploads(const TempDrives& drives) {
  make_archive(drives.path('C', "UPLOADS"), "NEWGAME.ZIP", "NEWGAME: a new game\r\n");
  drives.write('C', "UPLOADS/READ.ME", "read me\r\n");
  drives.write('D', "GAMES/OLD.TXT", "already there\r\n");
}

struct RecordCase {
  const char* name;
  std::string typed;     // the bytes on standard input of the recorded run
  std::string recorded;  // what the record file must hold
  int exit_status;
};

class RecordAndReplay : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordAndReplay, TheRecordHoldsEachReplyAndReplaysTheSameRun) {
  const RecordCase& c = GetParam();
  TempDrives drives;
  make_uploads(drives);
  TempDrives elsewhere;  // the record file lies outside the drives, which are compared
  fs::path record = elsewhere.path('C', "REPLIES.TXT");
  DriveTrees before = trees_of(drives);
  ChildResult recorded = run_quilldock_with_arguments(drives, {"--record", record.string()}, c.typed);
  EXPECT_EQ(recorded.status, c.exit_status) << recorded.output << recorded.errors;
  EXPECT_EQ(read_file(record), c.recorded);
  DriveTrees after_recorded = trees_of(drives);

  // The same uploads again: the run taken back, which puts the drives back as they were (the
  // listing's dates unchanged) and leaves no copy for a duplicate notice to name.
  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"}, "");
  ASSERT_EQ(undo.status, 0) << undo.output;
  ASSERT_TRUE(trees_of(drives) == before) << undo.output;
  ChildResult replayed = run_quilldock_with_arguments(drives, {}, read_file(record));
  EXPECT_EQ(replayed.status, recorded.status);
  EXPECT_EQ(replayed.output, recorded.output);
  EXPECT_EQ(replayed.errors, recorded.errors);
  EXPECT_EQ(trees_of(drives).c, after_recorded.c);
  EXPECT_EQ(trees_of(drives).d, after_recorded.d);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordAndReplay,
    ::testing::Values(RecordCase{"a whole run, a refused area number and an empty reply",
                                 "C:\\UPLOADS\ry\ry\rD:\\GAMES\rx\r12\ry\r5\r\r",
                                 "C:\\UPLOADS\r\ny\r\ny\r\nD:\\GAMES\r\nx\r\n12\r\ny\r\n5\r\n\r\n", 0},
                      // Backspace (Ctrl-H), Home (Ctrl-K, then overwriting) and Esc (Ctrl-U) edit the reply;
                      // the record holds the reply they left. Ctrl-A is a character of the reply, and a line
                      // feed alone is no key.
                      RecordCase{"edited replies",
                                 "C:\\UPLOADX\bS\r\ny\r\ny\rD:\\GAMEZ\bS\r2\x0b"
                                 "1\rzz\x15n\r\x01y\r",
                                 "C:\\UPLOADS\r\ny\r\ny\r\nD:\\GAMES\r\n1\r\nn\r\n\x01y\r\n", 0},
                      // Standard input ends in the middle of the run: the run fails, the record keeps what
                      // was typed, and its replay fails the same way.
                      RecordCase{"a run that fails", "C:\\UPLOADS\ry\rn\ry\rD:\\GAMES\r",
                                 "C:\\UPLOADS\r\ny\r\nn\r\ny\r\nD:\\GAMES\r\n", 62}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

bool shows(TerminalRun& run, const std::string& text) {
  return run.wait_until([&] { return run.screen_text().find(text) != std::string::npos; });
}

TEST(Record, ARunBrokenOffOnTheTerminalKeepsTheRepliesAsTyped) {
  TempDrives drives;
  make_uploads(drives);
  fs::path record = drives.path('C', "REPLIES.TXT");
  TerminalRun run(built_program("quilldock"), {"--record", record.string()}, drives.environment(),
                  drives.path('C', "TEMP"));
  ASSERT_TRUE(run.wait_for_text(12, 1, "Where are the files")) << run.screen_text();
  run.type("C:\\UPLOADX");
  run.press(TerminalKey::backspace);
  run.type("S");
  run.press(TerminalKey::enter);
  ASSERT_TRUE(shows(run, "Read this file's description information?")) << run.screen_text();
  run.type("né");  // a code page 437 letter: the record holds its byte 130
  run.press(TerminalKey::enter);
  ASSERT_TRUE(shows(run, "Do you wish to add this file to the database ?")) << run.screen_text();
  run.type("y");
  run.press(TerminalKey::home);
  run.type("n");  // over the y
  run.press(TerminalKey::enter);
  // READ.ME, which is no archive, is asked at once, two rows down.
  ASSERT_TRUE(run.wait_for_cursor(6, 48)) << run.screen_text();
  run.type("some");
  run.press_ctrl('c');  // the break cuts this reply off: it never reached Enter
  // The end of a broken run waits for a key; by then every reply has reached the record.
  ASSERT_TRUE(shows(run, "Hit any key to return to system")) << run.screen_text();
  EXPECT_EQ(read_file(record), "C:\\UPLOADS\r\nn\x82\r\nn\r\n");
}

TEST(Record, ARecordFileThatCannotBeWrittenEndsBeforeTheRun) {
  TempDrives drives;
  make_uploads(drives);
  std::map<std::string, std::string> before = tree_of(drives.root('C'));
  ChildResult result = run_quilldock_with_arguments(
      drives, {"--record", drives.path('C', "NO/SUCH/FOLDER/R.TXT").string()}, "C:\\UPLOADS\rn\rn\r");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.output, "");
  EXPECT_NE(result.errors.find("cannot write the record file"), std::string::npos) << result.errors;
  EXPECT_EQ(tree_of(drives.root('C')), before);
}

// Emptying the file that the replies come from would lose them.
TEST(Record, TheFileThatStandardInputReplaysIsNotEmptied) {
  TempDrives drives;
  make_uploads(drives);
  fs::path replies = drives.path('C', "REPLIES.TXT");
  write_file(replies, "C:\\UPLOADS\r\nn\r\nn\r\nn\r\n");
  TempDrives elsewhere;
  ChildResult result = run_with_arguments(
      "/bin/bash",
      {"-c", "exec \"$0\" --record \"$1\" < \"$1\"", built_program("quilldock").string(), replies.string()},
      "", drives.environment(), drives.path('C', "TEMP"));
  EXPECT_EQ(result.status, 2) << result.output << result.errors;
  EXPECT_NE(result.errors.find("standard input reads the replies from"), std::string::npos) << result.errors;
  EXPECT_EQ(read_file(replies), "C:\\UPLOADS\r\nn\r\nn\r\nn\r\n");
  EXPECT_FALSE(drives.exists('C', "TEMP/FILES.BBS"));
}

// A record onto one of the run's own files in C:\TEMP would empty it and mix replies into it: the
// file, by any name that reaches it (a relative one, a link, a second name, another case, or a
// file that the run would make there), is refused before anything is touched.
struct OwnFileCase {
  const char* name;
  // The record file's name as given, and the working directory; made ready on the drives.
  std::function<std::pair<std::string, fs::path>(const TempDrives&)> name_it;
};

class RecordOntoARunFile : public ::testing::TestWithParam<OwnFileCase> {};

TEST_P(RecordOntoARunFile, IsRefusedWithNothingTouched) {
  TempDrives drives;
  make_uploads(drives);
  drives.write('C', "TEMP/WORKFILE.DAT", "OLD.ZIP       D:\\GAMES       3             0 \r\n");
  drives.write('C', "TEMP/COSTFILE.DAT", "OLD.ZIP        3 \r\n");
  drives.write('C', "TEMP/FILES.BBS", "OLD.ZIP\r\n");
  auto [file, working] = GetParam().name_it(drives);
  DriveTrees before = trees_of(drives);
  ChildResult result = run_with_arguments(built_program("quilldock"), {"--record", file},
                                          "C:\\UPLOADS\rn\rn\r", drives.environment(), working);
  EXPECT_EQ(result.status, 2) << result.output << result.errors;
  EXPECT_EQ(result.output, "");
  EXPECT_NE(result.errors.find("quilldock: cannot write the record file " + file + ": it is "),
            std::string::npos)
      << result.errors;
  EXPECT_TRUE(trees_of(drives) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecordOntoARunFile,
    ::testing::Values(
        OwnFileCase{"TheWorkFileInTemp",
                    [](const TempDrives& d) {
                      return std::make_pair(std::string("WORKFILE.DAT"), d.path('C', "TEMP"));
                    }},
        OwnFileCase{"TheCostFileByItsHostPath",
                    [](const TempDrives& d) {
                      return std::make_pair(d.path('C', "TEMP/COSTFILE.DAT").string(), d.root('C'));
                    }},
        OwnFileCase{"TheFileListInLowerCase",
                    [](const TempDrives& d) {
                      return std::make_pair(std::string("files.bbs"), d.path('C', "TEMP"));
                    }},
        OwnFileCase{"AListingNotYetMade",
                    [](const TempDrives& d) {
                      return std::make_pair(std::string("../TEMP/FILELIST.BBS"), d.path('C', "UPLOADS"));
                    }},
        OwnFileCase{"ALinkToTheWorkFile",
                    [](const TempDrives& d) {
                      fs::create_symlink(d.path('C', "TEMP/WORKFILE.DAT"), d.path('D', "LINK.TXT"));
                      return std::make_pair(d.path('D', "LINK.TXT").string(), d.root('D'));
                    }},
        OwnFileCase{"ASecondNameOfTheCostFile",
                    [](const TempDrives& d) {
                      fs::create_hard_link(d.path('C', "TEMP/COSTFILE.DAT"), d.path('C', "SECOND.DAT"));
                      return std::make_pair(d.path('C', "SECOND.DAT").string(), d.root('C'));
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Started with standard output and error closed, the record file must not take their numbers:
// the screen text and the messages would then be written into the record.
TEST(Record, ClosedStandardOutputAndErrorNeverReachTheRecord) {
  TempDrives drives;
  make_uploads(drives);
  TempDrives elsewhere;
  fs::path record = elsewhere.path('C', "REPLIES.TXT");
  ChildResult result = run_with_arguments(
      "/bin/bash",
      {"-c", "exec \"$0\" --record \"$1\" >&- 2>&-", built_program("quilldock").string(), record.string()},
      "C:\\UPLOADS\rn\rn\r", drives.environment(), drives.path('C', "TEMP"));
  EXPECT_EQ(result.status, 62) << result.output << result.errors;
  EXPECT_EQ(read_file(record), "C:\\UPLOADS\r\nn\r\nn\r\n");
}

// A full disk under the record loses the record, never the run: its files and status stand, and
// standard error says that the record is short.
TEST(Record, ARecordThatCannotBeWrittenLeavesTheRunAsItIs) {
  SmallDisk disk(4096);
  if (!disk.mounted()) GTEST_SKIP() << "no small disk could be mounted here";
  write_file(disk.folder() / "FILLER", std::string(4096, 'f'));
  TempDrives drives;
  make_uploads(drives);
  ChildResult result = run_quilldock_with_arguments(drives, {"--record", (disk.folder() / "R.TXT").string()},
                                                    "C:\\UPLOADS\ry\ry\rD:\\GAMES\r1\rn\rn\r");
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "NEWGAME.ZIP   D:\\GAMES       1             0 \r\n");
  EXPECT_NE(result.errors.find("lacks the replies from the first one it could not take"), std::string::npos)
      << result.errors;
}

}  // namespace
}  // namespace tests
