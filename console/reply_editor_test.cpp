#include "console/reply_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_bytes.h"
#include "testing/fake_console.h"

namespace console {
namespace {

using platform::Key;
using platform::KeyKind;
using Step = ReplyEditor::Step;

// For keys given by their kind alone; the other fields are zero.
Key k(KeyKind kind) { return Key{kind, 0, 0}; }

// Keys written as the bytes of a redirected input (Ctrl-K is Home, and so on), with Del, which
// has no byte, as 0x7f here.
std::vector<Key> keys(const std::string& script) {
  std::vector<Key> result;
  for (char c : script)
    result.push_back(c == '\x7f' ? k(KeyKind::del) : key_of_byte(static_cast<std::uint8_t>(c)));
  return result;
}

// Being plain pointers, these need a std::string on one side of the first plus in a script.
// Keeping them apart from the text also matters because a hex escape takes in every hex digit
// after it: "\x0b" followed directly by "c" would be read as one longer escape.
constexpr const char* home = "\x0b";
constexpr const char* end = "\x0e";
constexpr const char* left = "\x1d";
constexpr const char* right = "\x1c";
constexpr const char* ins = "\x12";
constexpr const char* bs = "\x08";
constexpr const char* del = "\x7f";

struct EditCase {
  const char* what;
  std::string script;
  std::string reply;
  int cursor;
  bool insert;
};

class ReplyEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(ReplyEditing, FollowsTheKeyTable) {
  const EditCase& c = GetParam();
  Screen screen;
  ReplyEditor editor(screen);
  // Every key of a script must return editing, so keys that beep or end the reply have no place in
  // this table.
  for (const Key& key : keys(c.script)) EXPECT_EQ(editor.feed(key), Step::editing) << c.what;
  EXPECT_EQ(editor.reply(), c.reply) << c.what;
  EXPECT_EQ(editor.cursor(), c.cursor) << c.what;
  EXPECT_EQ(editor.insert_mode(), c.insert) << c.what;
}

// Each script starts from an empty reply in overwrite mode. In the insert-mode tab case, "ab" and
// Left put the cursor at 1, the tab adds 8 - 1 = 7 blanks, and "b" moves to position 8 under the
// cursor. In "aXYZ" the X replaces b and the other two are appended.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReplyEditing,
    ::testing::Values(
        EditCase{"overwrite replaces", "abc" + std::string(home) + "X", "Xbc", 1, false},
        EditCase{"insert inserts", "abc" + std::string(home) + ins + "X", "Xabc", 1, true},
        EditCase{"Ins twice is overwrite", "abc" + std::string(home) + ins + ins + "X", "Xbc", 1, false},
        EditCase{"overwrite appends at the end", "ab" + std::string(left) + "XYZ", "aXYZ", 4, false},
        EditCase{"backspace deletes before the cursor", "abc" + std::string(left) + bs, "ac", 1, false},
        EditCase{"backspace at the start deletes under the cursor", "abc" + std::string(home) + bs, "bc", 0,
                 false},
        EditCase{"backspace on an empty reply", bs, "", 0, false},
        EditCase{"del under the cursor", "abc" + std::string(home) + del, "bc", 0, false},
        EditCase{"del at the end does nothing", "abc" + std::string(del), "abc", 3, false},
        EditCase{"left at the start stays", "a" + std::string(left) + left, "a", 0, false},
        EditCase{"right inside moves", "ab" + std::string(home) + right, "ab", 1, false},
        EditCase{"right at the end appends a blank", "ab" + std::string(right), "ab ", 3, false},
        EditCase{"right at the end of an empty reply", right, " ", 1, false},
        EditCase{"ctrl-left to the word start", "one two,three\x02", "one two,three", 8, false},
        EditCase{"ctrl-left twice", "one two,three\x02\x02", "one two,three", 4, false},
        EditCase{"ctrl-left from inside a word", "one two" + std::string(left) + "\x02", "one two", 4, false},
        EditCase{"ctrl-left past leading separators", "  ab\x02\x02", "  ab", 0, false},
        EditCase{"ctrl-right to the next word", "one, two" + std::string(home) + "\x06", "one, two", 5,
                 false},
        EditCase{"ctrl-right to the end", "one two" + std::string(home) + "\x06\x06", "one two", 7, false},
        EditCase{"words are letters and digits only", "a-b_c9" + std::string(home) + "\x06", "a-b_c9", 2,
                 false},
        EditCase{"end", "abc" + std::string(home) + end, "abc", 3, false},
        EditCase{"ctrl-end cuts to the end", "abcdef" + std::string(home) + right + right + "\x05", "ab", 2,
                 false},
        EditCase{"esc clears", "abc" + std::string(left) + "\x15", "", 0, false},
        EditCase{"tab at 3 puts 5 blanks", "abc\t", "abc     ", 8, false},
        EditCase{"tab at 8 puts 8 blanks", "abcdefgh\t", "abcdefgh        ", 16, false},
        EditCase{"tab at 0 overwrites", "abcdefghij" + std::string(home) + "\t", "        ij", 8, false},
        EditCase{"tab counts from the reply, inserts in insert mode", "ab" + std::string(left) + ins + "\t",
                 "a       b", 8, true},
        EditCase{"line feed is ignored", "ab\n", "ab", 2, false},
        EditCase{"ctrl-t does nothing", "ab\x14", "ab", 2, false},
        EditCase{"ordinary control characters are characters", "\x01\x1a", "\x01\x1a", 2, false}));

// The keys that switch insert mode off, and those that keep it.
struct ModeCase {
  KeyKind kind;
  bool insert_after;
};

class InsertMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(InsertMode, IsSwitchedOffOnlyByTheMovingAndEndingKeys) {
  Screen screen;
  ReplyEditor editor(screen);
  // Left has to come before Ins, since Left switches insert mode off. The cursor ends at 2, inside
  // "abc", so the tested key has text on both sides.
  for (const Key& key : keys("abc" + std::string(left) + ins)) editor.feed(key);
  // Without this check the rows expecting false would also pass if Ins had done nothing.
  ASSERT_TRUE(editor.insert_mode());
  editor.feed(k(GetParam().kind));
  EXPECT_EQ(editor.insert_mode(), GetParam().insert_after) << static_cast<int>(GetParam().kind);
}

// Backspace, Del and Tab change the text and still keep the mode.
INSTANTIATE_TEST_SUITE_P(
    Keys, InsertMode,
    ::testing::Values(ModeCase{KeyKind::ctrl_left, false}, ModeCase{KeyKind::ctrl_right, false},
                      ModeCase{KeyKind::home, false}, ModeCase{KeyKind::end, false},
                      ModeCase{KeyKind::ctrl_end, false}, ModeCase{KeyKind::esc, false},
                      ModeCase{KeyKind::left, false}, ModeCase{KeyKind::right, false},
                      ModeCase{KeyKind::enter, false}, ModeCase{KeyKind::line_feed, false},
                      ModeCase{KeyKind::break_key, false}, ModeCase{KeyKind::backspace, true},
                      ModeCase{KeyKind::del, true}, ModeCase{KeyKind::tab, true},
                      ModeCase{KeyKind::ctrl_t, true}, ModeCase{KeyKind::function, true},
                      ModeCase{KeyKind::other, true}));

TEST(ReplyEditor, EndsOnEnterAndBreaksAtTheEnd) {
  Screen screen;
  ReplyEditor editor(screen);
  // Home takes the cursor to 0, so finding it at 3 afterwards shows that the break moved it.
  for (const Key& key : keys("abc" + std::string(home))) editor.feed(key);
  EXPECT_EQ(editor.feed(k(KeyKind::break_key)), Step::break_key);
  EXPECT_EQ(editor.cursor(), 3);
  EXPECT_EQ(editor.feed(k(KeyKind::enter)), Step::enter);
  EXPECT_EQ(editor.reply(), "abc");
}

TEST(ReplyEditor, BeepsForOtherKeysButNotForFunctionKeys) {
  Screen screen;
  ReplyEditor editor(screen);
  EXPECT_EQ(editor.feed(k(KeyKind::other)), Step::beep);
  EXPECT_EQ(editor.feed(k(KeyKind::function)), Step::editing);
  EXPECT_EQ(editor.reply(), "");
}

TEST(ReplyEditor, HoldsAt255CharactersWithABeep) {
  Screen screen;
  ReplyEditor editor(screen);
  for (const Key& key : keys(std::string(255, 'a'))) ASSERT_EQ(editor.feed(key), Step::editing);
  EXPECT_EQ(editor.feed(keys("b")[0]), Step::beep) << "a 256th character";
  EXPECT_EQ(editor.feed(k(KeyKind::right)), Step::beep) << "right at the end";
  // At position 255 the tab asks for one blank, 8 - 255 % 8, and even that is refused.
  EXPECT_EQ(editor.feed(k(KeyKind::tab)), Step::beep);
  EXPECT_EQ(editor.reply(), std::string(255, 'a'));
  // From the start of a full reply, X replaces the first character and moves the cursor to 1. Y
  // then meets the limit in the middle of the text, which shows that the length counts and not the
  // cursor's place.
  editor.feed(k(KeyKind::home));
  EXPECT_EQ(editor.feed(keys("X")[0]), Step::editing) << "overwriting does not grow the reply";
  editor.feed(k(KeyKind::ins));
  EXPECT_EQ(editor.feed(keys("Y")[0]), Step::beep) << "inserting would";
  EXPECT_EQ(editor.reply(), "X" + std::string(254, 'a'));
}

TEST(ReplyEditor, ATabNearTheLimitFillsWhatFitsAndBeeps) {
  Screen screen;
  ReplyEditor editor(screen);
  for (const Key& key : keys(std::string(250, 'a'))) editor.feed(key);
  // 250 % 8 is 2, so the tab asks for six blanks and has room for five; the beep does not undo
  // them.
  EXPECT_EQ(editor.feed(k(KeyKind::tab)), Step::beep);
  EXPECT_EQ(editor.reply(), std::string(250, 'a') + "     ");
}

// The echo: a screen with a prompt of 10 columns on row 5.
class ReplyEcho : public ::testing::Test {
 protected:
  void start_at(int row, int column) {
    // Must come first: the editor reads its start row and offset from the screen once, when it is
    // built.
    screen.move_to(row, column);
    editor = std::make_unique<ReplyEditor>(screen);
  }
  void feed(const std::string& script) {
    for (const Key& key : keys(script)) editor->feed(key);
  }
  // Declared before the editor, which keeps a reference to it; members are destroyed in reverse
  // order, so the screen outlives the editor.
  Screen screen;
  std::unique_ptr<ReplyEditor> editor;
};

TEST_F(ReplyEcho, ADeletionRedrawsToTheEndAndBlanksTheFreedCells) {
  screen.put_text("Name?     ");
  start_at(1, 11);
  feed("abcdef" + std::string(home) + del);
  // Ten columns of prompt, five letters and two blanks: column 16, where f stood, has been
  // cleared.
  EXPECT_EQ(row_text(screen, 1).substr(0, 17), "Name?     bcdef  ");
  EXPECT_EQ(screen.column(), 11);
  // Esc empties the reply and must leave the prompt before it untouched.
  feed("\x15");
  EXPECT_EQ(trimmed_row(screen, 1), "Name?");
}

TEST_F(ReplyEcho, AnInsertionShiftsTheRest) {
  start_at(2, 5);
  // Two Lefts bring the cursor to position 1, b goes in there and c and d are drawn one cell
  // further on. The cursor is then at position 2, which is column 5 + 2 = 7.
  feed("acd" + std::string(left) + left + ins + "b");
  EXPECT_EQ(trimmed_row(screen, 2), "    abcd");
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 7);
}

TEST_F(ReplyEcho, ALongReplyWrapsOntoTheNextRowAndCutsBack) {
  start_at(5, 71);
  // Ten characters fill columns 71 to 80 and five go onto row 6, which leaves the cursor in column
  // 6.
  feed("0123456789ABCDE");
  EXPECT_EQ(row_text(screen, 5).substr(70), "0123456789");
  EXPECT_EQ(trimmed_row(screen, 6), "ABCDE");
  EXPECT_EQ(screen.row(), 6);
  EXPECT_EQ(screen.column(), 6);
  // Cuts at position 2, so cells on both rows have to be blanked.
  feed(std::string(home) + right + right + "\x05");
  EXPECT_EQ(trimmed_row(screen, 5), std::string(70, ' ') + "01");
  EXPECT_EQ(trimmed_row(screen, 6), "");
}

TEST_F(ReplyEcho, AReplyThatWrapsOnRow24ScrollsTheArea) {
  // Two marks show what moves: T on row 1 must scroll away, while B on row 25, outside the
  // scrolling area, must stay.
  screen.set_cell(1, 1, 'T');
  screen.set_cell(25, 1, 'B');
  start_at(24, 71);
  // Once the 9 fills column 80 the cursor needs row 25, so the area scrolls one row and the reply
  // now starts on row 23.
  feed("0123456789ABC");
  EXPECT_EQ(row_text(screen, 23).substr(70), "0123456789");
  EXPECT_EQ(trimmed_row(screen, 24), "ABC");
  EXPECT_EQ(screen.cell(1, 1).character, ' ') << "row 1 scrolled away";
  EXPECT_EQ(trimmed_row(screen, 25), "B");
  EXPECT_EQ(screen.row(), 24);
  // Left back onto the first row still finds the reply where it went.
  feed(std::string(home) + "X");
  EXPECT_EQ(screen.cell(23, 71).character, 'X');
}

TEST_F(ReplyEcho, AReplyBegunOnRow25MovesIntoTheScrollingArea) {
  screen.put_text("top");
  screen.move_to(25, 1);
  screen.put_text("Row 25 prompt? ");
  start_at(25, 71);
  // Nine characters leave the cursor in column 80, so the reply can still stay on row 25.
  feed("012345678");
  EXPECT_EQ(row_text(screen, 25).substr(70), "012345678 ");
  // The 9 fills column 80 and pushes the cursor past the row. The reply moves up to start on row
  // 23, and A and B follow on row 24.
  feed("9AB");
  EXPECT_EQ(row_text(screen, 23).substr(70), "0123456789");
  EXPECT_EQ(trimmed_row(screen, 24), "AB");
  EXPECT_EQ(trimmed_row(screen, 25), "Row 25 prompt?") << "the reply's old cells are blanked";
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 3);
}

TEST_F(ReplyEcho, AfterTheReplyALineEndStartsTheRowBelow) {
  struct Case {
    int start_column;
    int length;
    int row_after_line_end;
  };
  // Columns used before the reply plus its length decide the row: 70 + 10 = 80 just fills row 1,
  // so the line end goes to row 2, while 70 + 11 = 81 has reached row 2 and goes to row 3. A start
  // in column 81 counts as 80 used, so an empty reply there still ends on row 2.
  for (Case c :
       {Case{71, 10, 2}, Case{71, 9, 2}, Case{71, 11, 3}, Case{1, 0, 2}, Case{81, 0, 2}, Case{81, 1, 3}}) {
    screen.clear();
    if (c.start_column == 81) screen.put_text(std::string(80, 'p'));
    start_at(1, c.start_column);
    // Home leaves the cursor at the start of the reply, so place_after_reply has to work from the
    // reply's length.
    feed(std::string(static_cast<std::size_t>(c.length), 'r') + home);
    editor->place_after_reply();
    screen.line_end();
    EXPECT_EQ(screen.row(), c.row_after_line_end) << c.start_column << " + " << c.length;
    EXPECT_EQ(screen.column(), 1);
  }
}

}  // namespace
}  // namespace console
