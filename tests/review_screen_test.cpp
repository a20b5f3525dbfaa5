// The review as a sysop at an xterm sees it: one whole turn of an archive added with a cost, the
// descriptions that the archivers show, and the screen when a command's output reaches its bottom.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/scripted_run.h"
#include "tests/upload_folder.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

const std::string source_prompt = "Where are the files (drive\\dir) located ";
const std::string description_prompt = "Read this file's description information";
const std::string add_prompt = "Do you wish to add this file to the database ";
const std::string destination_prompt = "COPY File to what filepath (DRIVE:\\DIR)..";
const std::string area_prompt = "What is the WILDCAT Area Number matching this filepath";
const std::string cost_question = "Do you wish to place a 'cost' on this file (Y\\N) ";
const std::string cost_prompt = "What is the 'cost' to download this file ";

// A description framed in code page 437 double-line box drawing: the corners C9 BB C8 BC, the
// lines CD and BA.
const std::string boxed_description = std::string("\xC9") + "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD" +
                                      "\xBB\r\n" + "\xBA" + " NEWGAME " + "\xBA\r\n" + "\xC8" +
                                      "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD" + "\xBC\r\n";
// The same rows as they must stand on an xterm.
const std::vector<std::u32string> boxed_cells = {U"╔═════════╗", U"║ NEWGAME ║", U"╚═════════╝"};

// Waits that include an outside command (the interpreter, the archivers) on a loaded machine.
constexpr auto long_wait = 20000ms;

// Each test runs on a terminal of 25 rows and on one of 24, the size most terminal emulators
// open with: there the screen is seen through a view of 24 rows that keeps the cursor in it, and
// every row and the cursor at every prompt are where they are on 25 rows.
class ReviewOnTerminal : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    fs::create_directories(drives.path('C', "UPLOADS"));
    fs::create_directories(drives.path('D', "GAMES"));
  }

  // Starts quilldock and answers the source question with C:\UPLOADS; false when the question
  // never came.
  bool start() {
    run = std::make_unique<TerminalRun>(built_program("quilldock"), std::vector<std::string>{},
                                        drives.environment(), drives.path('C', "TEMP"),
                                        TerminalSetup{GetParam(), 80});
    if (!wait_for_prompt(12, source_prompt)) return false;
    answer("C:\\UPLOADS");
    return true;
  }

  // The prompt, its question mark and blank on `row`, and the cursor after them.
  bool wait_for_prompt(int row, const std::string& prompt) {
    return run->wait_for_row(row, prompt + "?", long_wait) &&
           run->wait_for_cursor(row, static_cast<int>(prompt.size()) + 3, long_wait);
  }

  void answer(const std::string& reply) {
    run->type(reply);
    run->press(TerminalKey::enter);
  }

  // The cells of `row` from column 1 hold exactly `characters`, glyph for glyph.
  ::testing::AssertionResult cells_are(int row, const std::u32string& characters) {
    for (std::size_t i = 0; i < characters.size(); ++i) {
      char32_t shown = run->cell(row, static_cast<int>(i) + 1);
      if (shown != characters[i])
        return ::testing::AssertionFailure()
               << "row " << row << " column " << i + 1 << " shows U+" << std::hex
               << static_cast<unsigned>(shown) << ", not U+" << static_cast<unsigned>(characters[i]) << "\n"
               << run->screen_text();
    }
    return ::testing::AssertionSuccess();
  }

  TempDrives drives;
  std::unique_ptr<TerminalRun> run;
};

TEST_P(ReviewOnTerminal, OneWholeTurnOfAnArchiveAddedWithACost) {
  make_archive(drives.path('C', "UPLOADS"), "NEWGAME.ZIP", boxed_description);
  drives.write('C', "UPLOADS/README", "read me\r\n");
  ASSERT_TRUE(start()) << run->screen_text();
  ASSERT_TRUE(wait_for_prompt(2, description_prompt)) << run->screen_text();
  EXPECT_EQ(run->row_trimmed(1), "NEWGAME.ZIP");
  answer("y");
  ASSERT_TRUE(wait_for_prompt(9, add_prompt)) << run->screen_text();
  answer("y");
  ASSERT_TRUE(wait_for_prompt(10, destination_prompt)) << run->screen_text();
  answer("D:\\GAMES");
  ASSERT_TRUE(wait_for_prompt(11, area_prompt)) << run->screen_text();
  answer("12");
  ASSERT_TRUE(wait_for_prompt(15, cost_question)) << run->screen_text();
  answer("y");
  ASSERT_TRUE(wait_for_prompt(16, cost_prompt)) << run->screen_text();

  const std::vector<std::string> turn = {
      "NEWGAME.ZIP",
      description_prompt + "? y",
      "Searching ZIP: NEWGAME.ZIP",  // the archiver's own lines, then the member's bytes
      " Extracting: FILE_ID.DIZ",
      "╔═════════╗",
      "║ NEWGAME ║",
      "╚═════════╝",
      "",
      add_prompt + "? y",
      destination_prompt + "? D:\\GAMES",
      area_prompt + "? 12",
      "Copying the file to :D:\\GAMES",
      "        1 file(s) copied",
      "",
      cost_question + "? y",
      cost_prompt + "?",
  };
  for (int row = 1; row <= 25; ++row) {
    std::size_t index = static_cast<std::size_t>(row) - 1;
    EXPECT_EQ(run->row_trimmed(row), index < turn.size() ? turn[index] : "") << "row " << row;
  }
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(cells_are(5 + i, boxed_cells[i]));

  // The cost clears the screen: the next turn (README, no name shown) starts at its top.
  answer("5");
  ASSERT_TRUE(wait_for_prompt(2, add_prompt)) << run->screen_text();
  EXPECT_EQ(run->row_trimmed(1), "");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(run->row_trimmed(row), "") << "row " << row;
  answer("n");
  EXPECT_EQ(run->wait_for_exit(long_wait), 0) << run->screen_text();
  // The last turn stays on the terminal's normal screen, its empty first row included.
  EXPECT_FALSE(run->alternate_screen());
  EXPECT_EQ(run->row_trimmed(1), "");
  EXPECT_EQ(run->row_trimmed(2), add_prompt + "? n") << run->screen_text();
  EXPECT_EQ(run->cursor_row(), 3);
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "NEWGAME.ZIP    5 \r\n");
  EXPECT_EQ(drives.read('C', "TEMP/WORKFILE.DAT"), "NEWGAME.ZIP   D:\\GAMES       12            5 \r\n");
  EXPECT_EQ(drives.read('D', "GAMES/NEWGAME.ZIP"), drives.read('C', "UPLOADS/NEWGAME.ZIP"));
}

TEST_P(ReviewOnTerminal, AnArjDescriptionIsExtractedAndTyped) {
  make_archive(drives.path('C', "UPLOADS"), "TOOLS.ARJ", boxed_description);
  ASSERT_TRUE(start()) << run->screen_text();
  ASSERT_TRUE(wait_for_prompt(2, description_prompt)) << run->screen_text();
  EXPECT_EQ(run->row_trimmed(1), "TOOLS.ARJ");
  answer("y");
  // The archiver's own lines come first (how many is its affair); TYPE then shows the
  // extracted description, and the empty row and the add question follow it.
  ASSERT_TRUE(run->wait_until(
      [&] {
        for (int row = 4; row <= 21; ++row)
          if (run->row_trimmed(row) == "╔═════════╗" && run->row_trimmed(row + 2) == "╚═════════╝" &&
              run->row_trimmed(row + 4) == add_prompt + "?")
            return true;
        return false;
      },
      long_wait))
      << run->screen_text();
  int top = 4;
  while (run->row_trimmed(top) != "╔═════════╗") ++top;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(cells_are(top + i, boxed_cells[i]));
  EXPECT_EQ(run->row_trimmed(top + 3), "");
  EXPECT_TRUE(wait_for_prompt(top + 4, add_prompt)) << run->screen_text();
  EXPECT_NE(run->screen_text().find("FILE_ID.DIZ"), std::string::npos) << "the archiver's lines";
  answer("n");
  EXPECT_EQ(run->wait_for_exit(long_wait), 0) << run->screen_text();
  // The description was extracted into a folder of the view's own, which went with it.
  EXPECT_FALSE(drives.exists('C', "TEMP/FILE_ID.DIZ"));
  EXPECT_FALSE(drives.exists('C', "TEMP/ARJVIEW.000"));
}

std::string numbered_line(int i) { return std::string(i < 10 ? "line 0" : "line ") + std::to_string(i); }

// A description of `count` lines "line 01", "line 02" and so on, each with its line end or,
// with `last_line_end` false, the last one without.
std::string numbered_lines(int count, bool last_line_end) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += numbered_line(i) + (i < count || last_line_end ? "\r\n" : "");
  return lines;
}

TEST_P(ReviewOnTerminal, CommandOutputReachingTheBottomScrollsRowsOneTo24) {
  // Row 1 the name, row 2 the question, rows 3 and 4 the archiver's lines, then 30 lines: the
  // output runs 11 rows past row 24, and the empty row of the turn scrolls once more.
  make_archive(drives.path('C', "UPLOADS"), "LONG.ZIP", numbered_lines(30, true));
  ASSERT_TRUE(start()) << run->screen_text();
  ASSERT_TRUE(wait_for_prompt(2, description_prompt)) << run->screen_text();
  answer("y");
  ASSERT_TRUE(wait_for_prompt(24, add_prompt)) << run->screen_text();
  for (int row = 1; row <= 22; ++row)
    EXPECT_EQ(run->row_trimmed(row), numbered_line(row + 8)) << "row " << row;
  EXPECT_EQ(run->row_trimmed(23), "");
  EXPECT_EQ(run->row_trimmed(25), "") << "row 25 lies outside the scrolling area";

  // Every later line of the turn comes at row 24 and scrolls the ones above it, the copy
  // command's output too.
  answer("y");
  ASSERT_TRUE(wait_for_prompt(24, destination_prompt)) << run->screen_text();
  answer("D:\\GAMES");
  ASSERT_TRUE(wait_for_prompt(24, area_prompt)) << run->screen_text();
  answer("3");
  ASSERT_TRUE(wait_for_prompt(24, cost_question)) << run->screen_text();
  const std::vector<std::string> bottom = {add_prompt + "? y",         destination_prompt + "? D:\\GAMES",
                                           area_prompt + "? 3",        "Copying the file to :D:\\GAMES",
                                           "        1 file(s) copied", ""};
  for (std::size_t i = 0; i < bottom.size(); ++i) {
    int row = 18 + static_cast<int>(i);
    EXPECT_EQ(run->row_trimmed(row), bottom[i]) << "row " << row;
  }
  EXPECT_EQ(run->row_trimmed(16), numbered_line(30));
  EXPECT_EQ(run->row_trimmed(17), "");
  EXPECT_EQ(run->row_trimmed(25), "");
  answer("n");
  EXPECT_EQ(run->wait_for_exit(long_wait), 0) << run->screen_text();
}

TEST_P(ReviewOnTerminal, OutputEndingWithinARowAtTheBottomIsEndedBeforeTheNextQuestion) {
  // TYPE writes the description as it stands, so its last row ends where the text does; the
  // turn's empty line then only ends that row, and the add question follows on the next one.
  make_archive(drives.path('C', "UPLOADS"), "LONG.ARJ", numbered_lines(30, false));
  ASSERT_TRUE(start()) << run->screen_text();
  ASSERT_TRUE(wait_for_prompt(2, description_prompt)) << run->screen_text();
  answer("y");
  ASSERT_TRUE(wait_for_prompt(24, add_prompt)) << run->screen_text();
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(run->row_trimmed(row), numbered_line(row + 7)) << "row " << row;
  EXPECT_EQ(run->row_trimmed(25), "");
  answer("n");
  EXPECT_EQ(run->wait_for_exit(long_wait), 0) << run->screen_text();
}

INSTANTIATE_TEST_SUITE_P(TerminalRows, ReviewOnTerminal, ::testing::Values(25, 24),
                         [](const ::testing::TestParamInfo<int>& rows) {
                           return std::to_string(rows.param) + "Rows";
                         });

}  // namespace
}  // namespace tests
