#include "console/printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/channels.h"
#include "console/failure.h"
#include "testing/console_errors.h"
#include "testing/console_files.h"
#include "testing/fake_console.h"

namespace console {
namespace {

// One print_item call: a text, or a number when `text` is null.
struct Item {
  const char* text;
  float number;
  Separator separator;
};

// Keeps only the pointer, so the characters must outlive the item. The pointer must not be null,
// since null marks a number.
Item text(const char* t, Separator s) { return Item{t, 0, s}; }
Item number(float n, Separator s) { return Item{nullptr, n, s}; }

void print_to_screen(const std::vector<Item>& items) {
  for (const Item& item : items) {
    // The pointer is tested, not the length: an empty text is still printed as a text, and its
    // separator still acts.
    if (item.text) {
      print_item(Text(item.text), item.separator);
    } else {
      print_item(item.number, item.separator);
    }
  }
}

std::string repeat(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// The terminal is declared first because on_terminal is built from it; members are destroyed in
// reverse order, so on_terminal goes before the terminal does.
class ScreenPrinting : public ::testing::Test {
 protected:
  FakeTerminal terminal;
  OnFakeTerminal on_terminal{terminal};
};

struct ScreenCase {
  const char* what;
  std::vector<Item> items;
  // Only the rows listed here are compared; an "" entry demands a blank row, while a row left out
  // is not looked at.
  std::vector<std::string> rows;  // rows 1, 2, ... as they read without trailing blanks
  int row;
  // The cursor after the last item, counted from 1. Column 81 means a full row that has not
  // wrapped yet: the next character or line end moves to the following row.
  int column;
};

class ScreenPrintCase : public ScreenPrinting, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenPrintCase, PutsTheItemsWhereTheRulesSay) {
  const ScreenCase& c = GetParam();
  print_to_screen(c.items);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(trimmed_row(screen(), static_cast<int>(i) + 1), c.rows[i]) << c.what << ", row " << i + 1;
  }
  EXPECT_EQ(screen().row(), c.row) << c.what;
  EXPECT_EQ(screen().column(), c.column) << c.what;
}

// The cases store pointers into these strings, so the strings must live until the test bodies have
// run. A c_str() of a temporary would dangle by then.
const std::string a21 = repeat(21, 'a');
const std::string b60 = repeat(60, 'b');
const std::string x80 = repeat(80, 'x');
const std::string x81 = repeat(81, 'x');
// 55 and 56 lie on either side of the last zone. From column 55 one blank is due and 25 columns
// are free, enough for 1 + 14. From 56 a whole zone of 14 is due, and the 24 free columns are
// fewer than 28, so the line ends.
const std::string c55 = repeat(55, 'c');
const std::string c56 = repeat(56, 'c');
// The number 12 prints as four characters, " 12 ". After 77 columns only 3 are left and it moves
// to the next row; after 76 it fills the row exactly.
const std::string d77 = repeat(77, 'd');
const std::string d76 = repeat(76, 'd');
const std::string q170 = repeat(170, 'q');

// After 21 columns 59 are free, so 60 characters move down and 59 stay, leaving the cursor at 81.
// An item at print column 0 skips the fit test and wraps instead: 170 characters become 80, 80 and
// 10. A line end after exactly 80 characters goes down one row, not two.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScreenPrintCase,
    ::testing::Values(
        ScreenCase{"empty text with end", {text("", Separator::end)}, {""}, 2, 1},
        ScreenCase{"21 then 60 does not fit",
                   {text(a21.c_str(), Separator::join), text(b60.c_str(), Separator::end)},
                   {a21, b60, ""},
                   3,
                   1},
        ScreenCase{"21 then 59 fits",
                   {text(a21.c_str(), Separator::join), text(b60.c_str() + 1, Separator::join)},
                   {a21 + repeat(59, 'b')},
                   1,
                   81},
        ScreenCase{"80 with end fills one row",
                   {text(x80.c_str(), Separator::end), text("n", Separator::join)},
                   {x80, "n"},
                   2,
                   2},
        ScreenCase{"81 at column 1 wraps one", {text(x81.c_str(), Separator::join)}, {x80, "x"}, 2, 2},
        ScreenCase{"zone from 55 writes one blank",
                   {text(c55.c_str(), Separator::zone), text("z", Separator::join)},
                   {c55 + " z"},
                   1,
                   58},
        ScreenCase{"zone from 56 ends the line",
                   {text(c56.c_str(), Separator::zone), text("z", Separator::join)},
                   {c56, "z"},
                   2,
                   2},
        ScreenCase{"zone at a zone start is a whole zone",
                   {text("", Separator::zone), text("z", Separator::join)},
                   {repeat(14, ' ') + "z"},
                   1,
                   16},
        ScreenCase{"zones at 0, 14, 28",
                   {text("A", Separator::zone), number(5, Separator::zone), text("B", Separator::end)},
                   {"A" + repeat(13, ' ') + " 5" + repeat(12, ' ') + "B", ""},
                   2,
                   1},
        ScreenCase{"number with its blanks does not fit",
                   {text(d77.c_str(), Separator::join), number(12, Separator::join)},
                   {d77, " 12"},
                   2,
                   5},
        ScreenCase{"number with its blanks fits exactly",
                   {text(d76.c_str(), Separator::join), number(12, Separator::join)},
                   {d76 + " 12"},
                   1,
                   81},
        ScreenCase{"negative zero", {number(-0.0f, Separator::join)}, {" 0"}, 1, 4},
        ScreenCase{"a long item at column 0 is not moved",
                   {text(q170.c_str(), Separator::join)},
                   {repeat(80, 'q'), repeat(80, 'q'), repeat(10, 'q')},
                   3,
                   11}));

// The line end on row 24 moves rows 1 to 24 up by one: "top" is lost, "second" reaches row 1 and
// "last" row 23. The cursor stays on the emptied row 24.
TEST_F(ScreenPrinting, ALineEndOnRow24ScrollsAndRow25Stays) {
  locate(25, 1);
  // Joined, so that no line end is issued while the cursor is on row 25.
  print_item(Text("bottom"), Separator::join);
  locate(1, 1);
  print_item(Text("top"), Separator::end);
  print_item(Text("second"), Separator::end);
  locate(24, 1);
  print_item(Text("last"), Separator::end);
  EXPECT_EQ(trimmed_row(screen(), 1), "second");
  EXPECT_EQ(trimmed_row(screen(), 23), "last");
  EXPECT_EQ(trimmed_row(screen(), 24), "");
  EXPECT_EQ(trimmed_row(screen(), 25), "bottom");
  EXPECT_EQ(screen().row(), 24);
}

struct LocateCase {
  std::optional<int> row;
  std::optional<int> column;
  // 0 stands for a call that succeeds.
  int error;
  int row_after;
  int column_after;
};

class LocateChecks : public ScreenPrinting, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateChecks, RefusesOutsideTheScreenAndKeepsTheCursor) {
  const LocateCase& c = GetParam();
  // A known start away from the home position shows whether a refused call left the cursor alone,
  // and supplies the value for an omitted argument.
  locate(3, 7);
  EXPECT_EQ(error_of([&] { locate(c.row, c.column); }), c.error);
  EXPECT_EQ(screen().row(), c.row_after);
  EXPECT_EQ(screen().column(), c.column_after);
}

// Row 2 with column 81 has a good row and a bad column: the cursor must stay at 3, 7, so both
// arguments have to be checked before the move.
INSTANTIATE_TEST_SUITE_P(Limits, LocateChecks,
                         ::testing::Values(LocateCase{25, 80, 0, 25, 80}, LocateCase{1, 1, 0, 1, 1},
                                           LocateCase{26, 1, 5, 3, 7}, LocateCase{0, 1, 5, 3, 7},
                                           LocateCase{-1, 1, 5, 3, 7}, LocateCase{1, 0, 5, 3, 7},
                                           LocateCase{1, 81, 5, 3, 7}, LocateCase{2, 81, 5, 3, 7},
                                           LocateCase{std::nullopt, 40, 0, 3, 40},
                                           LocateCase{12, std::nullopt, 0, 12, 7},
                                           LocateCase{std::nullopt, 0, 5, 3, 7}));

// The cursor column counts from 1 and the print column from 0. Column 71 leaves 80 - 70 = 10
// places, just enough; column 72 leaves 9, so the text starts on row 7.
TEST_F(ScreenPrinting, LocateSetsThePrintColumnForTheFitTest) {
  locate(5, 71);
  print_item(Text("0123456789"), Separator::join);
  EXPECT_EQ(screen().row(), 5) << "ten characters fit into columns 71 to 80";
  locate(6, 72);
  print_item(Text("0123456789"), Separator::join);
  EXPECT_EQ(trimmed_row(screen(), 7), "0123456789");
}

TEST_F(ScreenPrinting, ClearScreenHomesTheCursorAndKeepsChannelsAlone) {
  // The line end puts the cursor on row 2, so finding it on row 1 later proves that the clear
  // moved it.
  print_item(Text("text"), Separator::end);
  clear_screen();
  EXPECT_EQ(trimmed_row(screen(), 1), "");
  EXPECT_EQ(screen().row(), 1);
  EXPECT_EQ(screen().column(), 1);
}

// Standard output redirected: bytes, CR LF, width 80 for the fit and the zones, no wrap.
struct RedirectedCase {
  const char* what;
  std::vector<Item> items;
  std::string bytes;
};

class RedirectedPrinting : public ::testing::TestWithParam<RedirectedCase> {};

TEST_P(RedirectedPrinting, WritesTheBytesAndLeavesTheScreen) {
  const RedirectedCase& c = GetParam();
  // Must exist before the first print, as the output is collected in its out member.
  RedirectedStreams streams;
  print_to_screen(c.items);
  EXPECT_EQ(streams.out, c.bytes) << c.what;
  EXPECT_EQ(trimmed_row(screen(), 1), "") << c.what << ": the screen is not touched";
  EXPECT_EQ(screen().column(), 1) << c.what;
}

// In the zone case, 55 characters and one blank reach column 56, and the single "c" reaches 57.
// The next zone needs 13 + 14 columns but 23 are free, so a line end is written, and the empty
// last item adds a second one.
INSTANTIATE_TEST_SUITE_P(
    Bytes, RedirectedPrinting,
    ::testing::Values(RedirectedCase{"line end", {text("hello", Separator::end)}, "hello\r\n"},
                      RedirectedCase{
                          "81 characters are not wrapped", {text(x81.c_str(), Separator::end)}, x81 + "\r\n"},
                      RedirectedCase{"fit test with width 80",
                                     {text(a21.c_str(), Separator::join), text(b60.c_str(), Separator::end)},
                                     a21 + "\r\n" + b60 + "\r\n"},
                      RedirectedCase{"zone from 55 and from 56",
                                     {text(c55.c_str(), Separator::zone),
                                      text(c56.c_str() + 55, Separator::zone), text("", Separator::end)},
                                     c55 + " c\r\n\r\n"},
                      RedirectedCase{"numbers",
                                     {number(5, Separator::zone), number(-2.5f, Separator::end)},
                                     " 5 " + repeat(11, ' ') + "-2.5 \r\n"}));

TEST(RedirectedPrinting, ClearAndLocateStillActOnTheScreen) {
  RedirectedStreams streams;
  locate(10, 20);
  EXPECT_EQ(screen().row(), 10);
  // The stream is at column 0, so "x" is followed by 13 blanks. Counted from the screen's cursor
  // at column 20 it would be 8.
  print_item(Text("x"), Separator::zone);
  EXPECT_EQ(streams.out, "x" + repeat(13, ' ')) << "the stream keeps its own column";
  clear_screen();
  EXPECT_EQ(screen().row(), 1);
  EXPECT_EQ(error_of([] { locate(26, 1); }), 5);
}

class ChannelPrinting : public ::testing::Test {
 protected:
  ChannelPrinting() { memory.files.make_folders("/c/TEMP"); }
  std::string file_after_close(int channel) {
    close_channel({channel});
    return memory.files.bytes_of("/c/TEMP/OUT.DAT");
  }
  UsingMemoryFiles memory;
};

// Both names have 8 characters and take 6 blanks, reaching columns 14 and 28; " 5 " takes 11 more
// to reach 42.
TEST_F(ChannelPrinting, AZonedLineStartsItsItemsOnColumns0To42) {
  open_channel("C:\\TEMP\\OUT.DAT", 3, Mode::output);
  print_item(3, Text("FILE.ZIP"), Separator::zone);
  print_item(3, Text("C:\\FILES"), Separator::zone);
  print_item(3, 5.0f, Separator::zone);
  print_item(3, 0.0f, Separator::end);
  EXPECT_EQ(file_after_close(3),
            "FILE.ZIP" + repeat(6, ' ') + "C:\\FILES" + repeat(6, ' ') + " 5 " + repeat(11, ' ') + " 0 \r\n");
}

TEST_F(ChannelPrinting, AChannelHasNoWidth) {
  open_channel("C:\\TEMP\\OUT.DAT", 1, Mode::output);
  print_item(1, Text(repeat(13, 'a') + "b"), Separator::zone);
  print_item(1, Text(x81), Separator::zone);
  print_item(1, Text(""), Separator::end);
  // An empty item on an empty line still writes its CR LF.
  print_item(1, Text(""), Separator::end);
  // 14 columns take a whole zone of blanks; 81 more reach column 109, 3 short of the zone at 112.
  EXPECT_EQ(file_after_close(1), repeat(13, 'a') + "b" + repeat(14, ' ') + x81 + "   \r\n\r\n");
}

TEST_F(ChannelPrinting, TheZoneCountsFromTheWrappedColumnPast255) {
  open_channel("C:\\TEMP\\OUT.DAT", 1, Mode::output);
  // 260 printable bytes leave the 8-bit column at 4: the zone adds 10 blanks, not 14 - 260 mod 14.
  print_item(1, Text(repeat(260, 'w')), Separator::zone);
  print_item(1, Text("|"), Separator::end);
  EXPECT_EQ(file_after_close(1), repeat(260, 'w') + repeat(10, ' ') + "|\r\n");
}

TEST_F(ChannelPrinting, AnAppendedChannelStartsAtColumn0) {
  memory.files.put("/c/TEMP/OUT.DAT", "no line end");
  open_channel("C:\\TEMP\\OUT.DAT", 2, Mode::append);
  print_item(2, Text("x"), Separator::zone);
  print_item(2, Text("y"), Separator::end);
  EXPECT_EQ(file_after_close(2), "no line endx" + repeat(13, ' ') + "y\r\n");
}

TEST_F(ChannelPrinting, RefusesChannelsNotOpenForOutputBeforeWritingAnything) {
  memory.files.put("/c/TEMP/IN.DAT", "data");
  open_channel("C:\\TEMP\\IN.DAT", 4, Mode::input);
  struct Case {
    int channel;
    int error;
  };
  for (Case c : {Case{4, 54}, Case{5, 52}, Case{0, 52}, Case{256, 52}, Case{-1, 52}}) {
    EXPECT_EQ(error_of([&] { print_item(c.channel, Text("x"), Separator::end); }), c.error) << c.channel;
    EXPECT_EQ(error_of([&] { print_item(c.channel, 1.0f, Separator::zone); }), c.error) << c.channel;
  }
  close_channel({4});
  EXPECT_EQ(memory.files.bytes_of("/c/TEMP/IN.DAT"), "data");
}

}  // namespace
}  // namespace console
