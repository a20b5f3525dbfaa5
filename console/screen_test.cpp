#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fake_console.h"

namespace console {
namespace {

// Rows 1 to 25 each marked with a letter in column 1, so a scroll shows where every row went.
Screen marked_screen() {
  Screen s;
  // Row 1 gets 'A', row 24 'X' and row 25 'Y', the letters the scroll checks compare with.
  for (int row = 1; row <= rows; ++row) s.set_cell(row, 1, static_cast<unsigned char>('A' + row - 1));
  return s;
}

// A cursor position before the line end and the row expected after it; the column is expected to
// be 1 in every case, so it has no field. The text in what identifies the case when a check fails.
struct LineEndCase {
  const char* what;
  int row;
  int column;
  int row_after;
  bool scrolled;
};

class ScreenLineEnd : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(ScreenLineEnd, MovesToTheNextRowAndScrollsOnlyTheArea) {
  const LineEndCase& c = GetParam();
  Screen s = marked_screen();
  s.move_to(c.row, c.column);
  s.line_end();
  EXPECT_EQ(s.row(), c.row_after) << c.what;
  EXPECT_EQ(s.column(), 1) << c.what;
  // After a scroll row 1 holds what row 2 held and row 24 is blank.
  EXPECT_EQ(s.cell(1, 1).character, c.scrolled ? 'B' : 'A') << c.what;
  EXPECT_EQ(s.cell(24, 1).character, c.scrolled ? ' ' : 'X') << c.what;
  EXPECT_EQ(s.cell(25, 1).character, 'Y') << c.what << ": row 25 keeps its content";
}

// Rows 23, 24 and 25 surround the point where moving down turns into scrolling. The case at column
// 81 shows that a pending wrap adds no second line end.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScreenLineEnd,
    ::testing::Values(LineEndCase{"row 1", 1, 10, 2, false}, LineEndCase{"row 23", 23, 1, 24, false},
                      LineEndCase{"row 24 scrolls in place", 24, 5, 24, true},
                      LineEndCase{"row 24 from column 81", 24, 81, 24, true},
                      LineEndCase{"row 25 scrolls and goes to row 24", 25, 3, 24, true}));

TEST(Screen, EightyCharactersDeferTheWrapAndALineEndMovesOnce) {
  Screen s;
  s.put_text(std::string(80, 'x'));
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.column(), 81);
  EXPECT_EQ(s.print_column(), 80);
  // The cursor is still on row 1 with the wrap pending, so this line end uses it up. Had the 80th
  // character wrapped at once, 'y' would land on row 3.
  s.line_end();
  EXPECT_EQ(s.row(), 2);
  s.put('y');
  EXPECT_EQ(trimmed_row(s, 2), "y") << "no empty row between";
}

TEST(Screen, TheEightyFirstCharacterGoesToTheNextRow) {
  Screen s;
  s.put_text(std::string(80, 'x') + "z");
  EXPECT_EQ(trimmed_row(s, 1), std::string(80, 'x'));
  EXPECT_EQ(trimmed_row(s, 2), "z");
  EXPECT_EQ(s.row(), 2);
  EXPECT_EQ(s.column(), 2);
}

TEST(Screen, AWrapOnRow25ScrollsTheAreaAndContinuesOnRow24) {
  Screen s = marked_screen();
  // 'p' fills the last cell of row 25 and leaves the cursor at column 81. 'q' then wraps first,
  // which scrolls rows 1 to 24 and puts it on the freshly blanked row 24.
  s.move_to(25, 80);
  s.put_text("pq");
  EXPECT_EQ(s.cell(25, 80).character, 'p');
  EXPECT_EQ(s.cell(24, 1).character, 'q');
  EXPECT_EQ(s.cell(1, 1).character, 'B');
  EXPECT_EQ(s.row(), 24);
}

TEST(Screen, ClearBlanksEveryCellWithAttribute7AndHomesTheCursor) {
  Screen s = marked_screen();
  s.move_to(25, 81);
  s.clear();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= width; ++column) {
      ASSERT_EQ(s.cell(row, column), (platform::Cell{' ', 7})) << row << "," << column;
    }
  }
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.column(), 1);
}

// Bytes written to a fresh screen, with the text then expected in rows 1 and 2 and the final
// cursor position.
struct OutputCase {
  const char* what;
  std::string bytes;
  std::string row1;
  std::string row2;
  int row;
  int column;
};

class ScreenCommandOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ScreenCommandOutput, FollowsTheConsoleRules) {
  const OutputCase& c = GetParam();
  Screen s;
  s.write_output(c.bytes);
  EXPECT_EQ(trimmed_row(s, 1), c.row1) << c.what;
  EXPECT_EQ(trimmed_row(s, 2), c.row2) << c.what;
  EXPECT_EQ(s.row(), c.row) << c.what;
  EXPECT_EQ(s.column(), c.column) << c.what;
}

// In the last case 80 characters leave the cursor at column 81; the backspace counts from 80 and
// goes to 79, so 'Z' replaces the 79th 'w' and the cursor ends on 80. In "TAB from 3 to 8" five
// spaces follow "abc", 'X' lands in column 9 and the cursor in 10.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ScreenCommandOutput,
    ::testing::Values(OutputCase{"CR LF lines", "one\r\ntwo\r\n", "one", "two", 3, 1},
                      OutputCase{"LF alone keeps no column", "ab\ncd", "ab", "cd", 2, 3},
                      OutputCase{"CR returns to column 1", "abc\rX", "Xbc", "", 1, 2},
                      OutputCase{"BS one left, overwritten", "abc\bZ", "abZ", "", 1, 4},
                      OutputCase{"BS stops at column 1", "\b\bQ", "Q", "", 1, 2},
                      OutputCase{"TAB from 3 to 8", "abc\tX", "abc     X", "", 1, 10},
                      OutputCase{"TAB from 8 to 16", "12345678\tX", "12345678        X", "", 1, 18},
                      OutputCase{"BEL draws nothing", "a\ab", "ab", "", 1, 3},
                      OutputCase{"other bytes are glyphs", std::string("\x01\x1b\xdb", 3), "\x01\x1b\xdb", "",
                                 1, 4},
                      OutputCase{"BS from the deferred wrap", std::string(80, 'w') + "\bZ",
                                 std::string(78, 'w') + "Zw", "", 1, 80}));

TEST(Screen, ABelIsReportedOnceForTheBeep) {
  Screen s;
  s.write_output("x");
  EXPECT_FALSE(s.take_beep_request());
  s.write_output("\a");
  EXPECT_TRUE(s.take_beep_request());
  // Reading the request clears it, so one BEL cannot cause two beeps.
  EXPECT_FALSE(s.take_beep_request());
}

TEST(Screen, AfterACommandOnlyRow25GetsALineEnd) {
  Screen s = marked_screen();
  s.move_to(24, 7);
  s.after_command();
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 7);
  s.move_to(25, 7);
  s.after_command();
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 1);
  // Row 1 now holds row 2's letter: the line end from row 25 scrolled the area, while the call on
  // row 24 had moved nothing.
  EXPECT_EQ(s.cell(1, 1).character, 'B');
}

}  // namespace
}  // namespace console
