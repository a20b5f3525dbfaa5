// What a run leaves on an xterm: the end of a run drawn on the screen and waited for there, the
// last screen kept on the terminal's normal screen, tollsum's title while it works, and the
// terminal's own cursor shape given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/scripted_run.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

const std::string prompt = "Where are the files (drive\\dir) located ";
const std::string hit_any_key = "Hit any key to return to system";
const std::string not_found_report = "File not found in module TOLLSUM  at address ";

// The start screen of quilldock, row by row, up to its prompt on row 12.
std::vector<std::string> start_screen() {
  return {std::string(32, ' ') + "QUILLDOCK",
          "",
          "QUILLDOCK will do this:",
          "",
          "Reads the directory in the area where your files reside",
          "Compiles a list of these files",
          "Offers to display the .DIZ file within each archived file",
          "Offers to copy the entire file to the directory you specify",
          "Allows setting the 'cost' of the file (optionally)",
          "Builds a script file for use by WCFILE to allow auto-adding files",
          "",
          prompt + "?"};
}

// tollsum's title: "TOLLSUM" from column 35 of row 10.
std::vector<std::string> tollsum_title() {
  std::vector<std::string> rows(10);
  rows[9] = std::string(34, ' ') + "TOLLSUM";
  return rows;
}

// The rows of the terminal's screen, from row 1, are `expected` and blank below them.
::testing::AssertionResult rows_are(const TerminalRun& run, const std::vector<std::string>& expected) {
  for (int row = 1; row <= 25; ++row) {
    std::size_t index = static_cast<std::size_t>(row) - 1;
    const std::string& wanted = index < expected.size() ? expected[index] : "";
    std::string shown = run.row_trimmed(row);
    // A row that the expectation leaves open (a failure location) is compared up to it.
    bool matches = wanted.ends_with(' ') ? shown.starts_with(wanted) : shown == wanted;
    if (!matches)
      return ::testing::AssertionFailure()
             << "row " << row << " is \"" << shown << "\", not \"" << wanted << "\"\n"
             << run.screen_text();
  }
  return ::testing::AssertionSuccess();
}

class LastScreen : public ::testing::Test {
 protected:
  std::unique_ptr<TerminalRun> start(const std::string& program, const TerminalSetup& setup = {}) {
    return std::make_unique<TerminalRun>(built_program(program), std::vector<std::string>{},
                                         drives.environment(), drives.path('C', "TEMP"), setup);
  }

  TempDrives drives;
};

TEST_F(LastScreen, ABreakIsShownWithTheRequestForAKeyAndStaysAfterIt) {
  auto run = start("quilldock");
  ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
  run->type("abc");
  run->press_ctrl('c');
  ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
  // The reply with "*Break*" after it, an empty line and the request, on the screen itself.
  std::vector<std::string> last = start_screen();
  last.back() += " abc*Break*";
  last.push_back("");
  last.push_back(hit_any_key);
  EXPECT_TRUE(run->alternate_screen());
  EXPECT_TRUE(rows_are(*run, last));
  EXPECT_EQ(run->cursor_row(), 14);
  EXPECT_EQ(run->cursor_column(), static_cast<int>(hit_any_key.size()) + 1);

  run->type("x");
  EXPECT_EQ(run->wait_for_exit(), 130) << run->screen_text();
  // Given back, and the same rows on the normal screen, with the shell's cursor below them.
  EXPECT_FALSE(run->alternate_screen());
  EXPECT_TRUE(rows_are(*run, last));
  EXPECT_EQ(run->cursor_row(), 15);
  EXPECT_EQ(run->cursor_column(), 1);
}

TEST_F(LastScreen, AFailureIsReportedUnderTheScreenThatLedToIt) {
  // No work file: tollsum fails once its title is up.
  auto run = start("tollsum");
  ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
  std::vector<std::string> last = tollsum_title();
  last.insert(last.end(), {"", "", not_found_report, "", hit_any_key});
  EXPECT_TRUE(run->alternate_screen());
  EXPECT_TRUE(rows_are(*run, last));

  run->type("x");
  EXPECT_EQ(run->wait_for_exit(), 53) << run->screen_text();
  EXPECT_FALSE(run->alternate_screen());
  EXPECT_TRUE(rows_are(*run, last));
  EXPECT_EQ(run->cursor_row(), 16);
}

TEST_F(LastScreen, AFailureInTheMiddleOfATurnIsReportedUnderThatTurn) {
  // The cost file cannot be opened (a folder holds its name): the cost just typed fails the run.
  fs::create_directories(drives.path('C', "UPLOADS"));
  fs::create_directories(drives.path('D', "GAMES"));
  fs::create_directories(drives.path('C', "TEMP/COSTFILE.DAT"));
  drives.write('C', "UPLOADS/README", "read me\r\n");
  auto run = start("quilldock");
  for (const char* reply : {"C:\\UPLOADS", "y", "D:\\GAMES", "12", "y", "5"}) {
    ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
    run->type(reply);
    run->press(TerminalKey::enter);
  }
  ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
  const std::vector<std::string> last = {"",
                                         "Do you wish to add this file to the database ? y",
                                         "COPY File to what filepath (DRIVE:\\DIR)..? D:\\GAMES",
                                         "What is the WILDCAT Area Number matching this filepath? 12",
                                         "Copying the file to :D:\\GAMES",
                                         "        1 file(s) copied",
                                         "",
                                         "Do you wish to place a 'cost' on this file (Y\\N) ? y",
                                         "What is the 'cost' to download this file ? 5",
                                         "",
                                         "Path/File access error in module TANGENT7 at address ",
                                         "",
                                         hit_any_key};
  EXPECT_TRUE(run->alternate_screen());
  EXPECT_TRUE(rows_are(*run, last));
  run->type("x");
  EXPECT_EQ(run->wait_for_exit(), 75) << run->screen_text();
  EXPECT_FALSE(run->alternate_screen());
  EXPECT_TRUE(rows_are(*run, last));
  EXPECT_EQ(run->cursor_row(), 14);
}

TEST_F(LastScreen, AStopWhileTheKeyIsAwaitedGivesTheTerminalBackTheQuickWay) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    auto run = start("tollsum");
    ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
    ASSERT_NE(run->screen_text().find(hit_any_key), std::string::npos) << run->screen_text();
    run->send_signal(signal);
    EXPECT_EQ(run->wait_for_exit(), 53) << "the failure's status stays";
    EXPECT_FALSE(run->alternate_screen());
    EXPECT_TRUE(rows_are(*run, {}));
  }
}

TEST_F(LastScreen, ANormalEndLeavesTheLastScreen) {
  drives.write('C', "TEMP/WORKFILE.DAT", "NEWGAME.ZIP   D:\\GAMES       12            5 \r\n");
  auto run = start("tollsum");
  EXPECT_EQ(run->wait_for_exit(), 0) << run->screen_text();
  ASSERT_TRUE(run->before_leaving_alternate_screen());
  EXPECT_EQ(run->before_leaving_alternate_screen()->rows[9], tollsum_title()[9]) << "drawn on the screen";
  EXPECT_FALSE(run->alternate_screen());
  EXPECT_TRUE(rows_are(*run, tollsum_title()));
  EXPECT_EQ(run->cursor_row(), 11);
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "NEWGAME.ZIP    5 \r\n");
}

TEST_F(LastScreen, TheTitleIsUpWhileTollsumWorksAndAStopFromOutsideLeavesNothing) {
  // A work file far larger than any run of a test could read: a terabyte of NUL bytes (which a
  // line reader drops) in a sparse file that takes no room on the disk.
  {
    fs::path work = drives.path('C', "TEMP/WORKFILE.DAT");
    int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
    ::close(fd);
  }
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    auto run = start("tollsum");
    ASSERT_TRUE(run->wait_while_working([&] { return run->row_trimmed(10) == tollsum_title()[9]; }))
        << "the title is drawn before the work, not at the end\n"
        << run->screen_text();
    EXPECT_TRUE(run->alternate_screen());
    run->send_signal(signal);
    EXPECT_EQ(run->wait_for_exit(), 128 + signal) << run->screen_text();
    // The quick way back: the terminal as it was, nothing written to its normal screen.
    EXPECT_FALSE(run->alternate_screen());
    EXPECT_TRUE(rows_are(*run, {}));
  }
}

TEST_F(LastScreen, TheTerminalsOwnCursorShapeIsGivenBack) {
  auto run = start("quilldock");
  ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
  EXPECT_FALSE(run->cursor_block()) << "overwrite mode shows an underline";
  run->press(TerminalKey::insert);
  ASSERT_TRUE(run->wait_for_key_wait());
  EXPECT_TRUE(run->cursor_block()) << "insert mode shows a block";
  run->press_ctrl('c');
  ASSERT_TRUE(run->wait_for_key_wait());
  run->type("x");
  EXPECT_EQ(run->wait_for_exit(), 130);
  // DECSCUSR 0, the style the terminal is set to, after every shape of the program's own.
  const std::string& got = run->received();
  std::size_t reset = got.rfind("\x1b[0 q");
  ASSERT_NE(reset, std::string::npos) << ::testing::PrintToString(got);
  EXPECT_GT(reset, got.rfind("\x1b[2 q"));
  EXPECT_GT(reset, got.rfind("\x1b[4 q"));
}

// LINES and COLUMNS left in the environment by an earlier window (eval $(resize)) say nothing:
// the size is the terminal's own.
TEST_F(LastScreen, TheSizeIsTheTerminalsOwnNotLinesAndColumns) {
  struct Case {
    int rows, columns;
    const char* lines;
    const char* columns_setting;
    bool shown;
  };
  for (const Case& c :
       {Case{25, 80, "10", "40", true}, Case{24, 80, "20", "60", true}, Case{20, 60, "25", "80", false}}) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
    auto environment = drives.environment();
    environment["LINES"] = c.lines;
    environment["COLUMNS"] = c.columns_setting;
    TerminalRun run(built_program("quilldock"), {}, environment, drives.path('C', "TEMP"),
                    TerminalSetup{c.rows, c.columns});
    ASSERT_TRUE(run.wait_for_key_wait()) << run.screen_text();
    if (c.shown) {
      EXPECT_TRUE(rows_are(run, start_screen()));
    } else {
      EXPECT_NE(run.screen_text().find("Please make it larger."), std::string::npos) << run.screen_text();
    }
    run.send_signal(SIGTERM);
    EXPECT_EQ(run.wait_for_exit(), 128 + SIGTERM);
  }
}

}  // namespace
}  // namespace tests
