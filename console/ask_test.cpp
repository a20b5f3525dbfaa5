#include "console/ask.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/printer.h"
#include "console/reply_observer.h"
#include "testing/console_errors.h"
#include "testing/fake_console.h"

namespace console {
namespace {

using platform::KeyKind;

// A test fills the terminal through replies() or key by key, then calls ask, which takes the keys
// in the order they were queued.
class AskOnScreen : public ::testing::Test {
 protected:
  // Types each reply and Enter.
  void replies(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      terminal.type(line);
      terminal.press(KeyKind::enter);
    }
  }
  // Must stay declared before on_terminal: members are built in declaration order, and on_terminal
  // is built from this one. It is also destroyed after it.
  FakeTerminal terminal;
  OnFakeTerminal on_terminal{terminal};
};

// No Enter is queued, so ask fails with 62 while the reply is still being edited. That leaves the
// open reply on the screen to be examined, and the target keeps "old".
TEST_F(AskOnScreen, ThePromptGetsAQuestionMarkAndABlank) {
  terminal.type("y");
  Text reply = "old";
  // The key is read with the cursor after "? "; the reply is then still open.
  EXPECT_EQ(error_of([&] { ask("Do you wish to add this file to the database ", reply); }), 62);
  EXPECT_EQ(trimmed_row(screen(), 1), "Do you wish to add this file to the database ? y");
  // The prompt with its own blank fills columns 1 to 45, the "? " columns 46 and 47, so the first
  // typed character lands in 48 and the cursor waits in 49.
  EXPECT_EQ(screen().cell(1, 48).character, 'y') << "the reply begins after the second blank";
  EXPECT_EQ(screen().column(), 49);
  EXPECT_EQ(reply, "old");
}

// Ask adds no blank in front of the question mark; one appears there only if the prompt brings it.
// Enter then leaves the cursor at the start of the next row.
TEST_F(AskOnScreen, APromptWithoutItsOwnBlankIsFollowedDirectlyByTheQuestionMark) {
  replies({"n"});
  Text reply;
  ask("Read this file's description information", reply);
  EXPECT_EQ(trimmed_row(screen(), 1), "Read this file's description information? n");
  EXPECT_EQ(screen().row(), 2);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(reply, "n");
}

struct TextReplyCase {
  const char* what;
  std::string typed;
  std::string stored;
};

class TextReplies : public AskOnScreen, public ::testing::WithParamInterface<TextReplyCase> {};

TEST_P(TextReplies, StoreTheItem) {
  replies({GetParam().typed});
  Text target = "old";
  ask("Name", target);
  EXPECT_EQ(target, GetParam().stored) << GetParam().what;
}

// Blanks around an item are dropped, but a tab is not a blank and stays. Quotes protect blanks and
// commas and are themselves removed. An empty reply is a valid empty text, so it replaces "old".
INSTANTIATE_TEST_SUITE_P(
    Items, TextReplies,
    ::testing::Values(TextReplyCase{"empty", "", ""}, TextReplyCase{"blanks around", "  y  ", "y"},
                      TextReplyCase{"quoted blanks kept", "\"  y  \"", "  y  "},
                      TextReplyCase{"quoted comma", "\"a,b\"", "a,b"},
                      TextReplyCase{"blanks after the quote", "\"q\"  ", "q"},
                      TextReplyCase{"trailing tab kept", "d:\\x\t", "d:\\x\t"},
                      TextReplyCase{"a directory as typed", "d:\\uploads", "d:\\uploads"}));

struct NumberReplyCase {
  const char* what;
  std::string typed;
  float stored;
};

class NumberReplies : public AskOnScreen, public ::testing::WithParamInterface<NumberReplyCase> {};

TEST_P(NumberReplies, StoreTheNumber) {
  replies({GetParam().typed});
  // No case stores -99, so the cases that expect 0 prove that zero was really written.
  float target = -99;
  ask("Cost", target);
  EXPECT_EQ(target, GetParam().stored) << GetParam().what;
}

// Blanks are dropped even between digits, so " 1 2 " gives 12, and a lone minus counts as 0. The
// last case expects 0.1f because the target is a float: compared with the double 0.1 it would be
// unequal.
INSTANTIATE_TEST_SUITE_P(Items, NumberReplies,
                         ::testing::Values(NumberReplyCase{"empty", "", 0}, NumberReplyCase{"12", "12", 12},
                                           NumberReplyCase{"blanks inside", " 1 2 ", 12},
                                           NumberReplyCase{"exponent", "1e2", 100},
                                           NumberReplyCase{"integer suffix", "5%", 5},
                                           NumberReplyCase{"lone minus", "-", 0},
                                           NumberReplyCase{"rounded to single", "0.1", 0.1f}));

// A refused reply, then an accepted one: the rows that the screen holds.
struct RefusalCase {
  const char* what;
  std::string refused;
  std::vector<std::string> rows;
};

class Refusals : public AskOnScreen, public ::testing::WithParamInterface<RefusalCase> {};

// The second reply, "7", fits and so ends the loop inside ask; without it the keys would run out
// after the refusal.
TEST_P(Refusals, ShowTheirRowsAndAskAgain) {
  const RefusalCase& c = GetParam();
  replies({c.refused, "7"});
  float target = -1;
  ask("Cost", target);
  EXPECT_EQ(target, 7) << c.what;
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    // The list counts from 0 and screen rows from 1, hence the added one.
    EXPECT_EQ(trimmed_row(screen(), static_cast<int>(i) + 1), c.rows[i]) << c.what << ", row " << i + 1;
  }
}

// A refusal leaves an empty row, then an error line if there is one, then "Redo from start" and
// the prompt again. 1E39 is too large for a float but fits a double, while 1E400 fits neither;
// both give the same Overflow line. The final empty string checks that nothing follows the
// accepted reply.
INSTANTIATE_TEST_SUITE_P(
    Replies, Refusals,
    ::testing::Values(
        RefusalCase{"characters after a number", "12x", {"Cost? 12x", "", "Redo from start", "Cost? 7", ""}},
        RefusalCase{"a comma for one target", "1,2", {"Cost? 1,2", "", "Redo from start", "Cost? 7", ""}},
        RefusalCase{
            "type mismatch", "1.5%", {"Cost? 1.5%", "", "Type mismatch", "Redo from start", "Cost? 7", ""}},
        RefusalCase{
            "overflow of single", "1E39", {"Cost? 1E39", "", "Overflow", "Redo from start", "Cost? 7", ""}},
        RefusalCase{"overflow of double",
                    "1E400",
                    {"Cost? 1E400", "", "Overflow", "Redo from start", "Cost? 7", ""}}));

// The replies fail in different ways: a second item that is no number, too few items, too many,
// characters after a closing quote, and an overflow. In "x, 1E39" the first item is good, yet the
// text stays "old": all items must be checked before the first is stored.
TEST_F(AskOnScreen, ARefusedReplyChangesNoTarget) {
  for (const char* typed : {"a,b", "x", "x,5,6", "\"q\"r, 5", "x, 1E39"}) {
    OnFakeTerminal afresh(terminal);  // a cleared screen for each reply
    replies({typed});
    Text text = "old";
    float number = -1;
    // The keys run out after the refusal, which ends the run with 62.
    EXPECT_EQ(error_of([&] { ask("", {&text, &number}); }), 62) << typed;
    EXPECT_EQ(text, "old") << typed;
    EXPECT_EQ(number, -1) << typed;
  }
}

// The observer sees each reply as it was finished, edits done and refused ones included, and not
// one that a break cut off.
TEST_F(AskOnScreen, TheReplyObserverSeesEveryEnteredReplyAsEntered) {
  std::vector<Text> seen;
  set_reply_observer([&](const Text& reply) { seen.push_back(reply); });
  terminal.type("x");
  terminal.press(KeyKind::enter);  // refused: not a number
  terminal.type("12");
  terminal.press(KeyKind::home);
  terminal.type("4");  // overwrites: "42"
  terminal.press(KeyKind::enter);
  float number = 0;
  ask("Area", number);
  terminal.type("gone");
  terminal.press(KeyKind::break_key);
  Text text;
  EXPECT_THROW(ask("Name", text), BreakStop);
  // The observer holds a reference to the local vector, so it is removed before that vector goes
  // away.
  set_reply_observer(nullptr);
  EXPECT_EQ(number, 42);
  EXPECT_EQ(seen, (std::vector<Text>{"x", "42"}));
}

// The comma inside the quotes belongs to the text; only the one after them separates items. With
// an empty prompt the row shows two blanks after "?", one from "? " and one typed.
TEST_F(AskOnScreen, SeveralTargetsAreStoredInOrder) {
  replies({" \"x, y\" , 5 "});
  Text text;
  float number = 0;
  ask("", {&text, &number});
  EXPECT_EQ(text, "x, y");
  EXPECT_EQ(number, 5);
  EXPECT_EQ(trimmed_row(screen(), 1), "?  \"x, y\" , 5");
}

// One shape is recorded for each key read, seven in all: a, b, Ins, comma, Enter, then c and
// Enter. The block appears from the key after Ins and lasts to the end of that reply. The comma
// makes two items for one target, and the repeated prompt is back to the underline.
TEST_F(AskOnScreen, EveryPromptStartsInOverwriteModeAndTheCursorShowsInsert) {
  terminal.type("ab");
  terminal.press(KeyKind::ins);
  terminal.type(",");
  terminal.press(KeyKind::enter);  // refused: "ab,"
  replies({"c"});
  Text target;
  ask("", target);
  using platform::CursorShape;
  EXPECT_EQ(terminal.shapes,
            (std::vector<CursorShape>{CursorShape::underline, CursorShape::underline, CursorShape::underline,
                                      CursorShape::block, CursorShape::block, CursorShape::underline,
                                      CursorShape::underline}));
  EXPECT_EQ(target, "c");
}

// Two keys are pressed but one beep is expected, so one of them passes in silence. Neither adds a
// character to the reply or ends it.
TEST_F(AskOnScreen, ABeepForAKeyWithoutAMeaning) {
  terminal.press(KeyKind::other);
  terminal.press(KeyKind::function);
  replies({"z"});
  Text target;
  ask("", target);
  EXPECT_EQ(terminal.beeps, 1);
  EXPECT_EQ(target, "z");
}

// Home puts the cursor back on the "a", yet the mark must appear behind the "c": it goes after the
// whole reply, not at the cursor. "more" is already queued when the break is read and has to be
// discarded.
TEST_F(AskOnScreen, BreakWritesItsMarkAfterTheReplyAndDropsTheTypeahead) {
  terminal.type("abc");
  terminal.press(KeyKind::home);
  terminal.press(KeyKind::break_key);
  terminal.type("more");
  Text target = "old";
  EXPECT_THROW(ask("Name", target), BreakStop);
  EXPECT_EQ(trimmed_row(screen(), 1), "Name? abc*Break*");
  EXPECT_EQ(terminal.discards, 1);
  EXPECT_TRUE(terminal.keys.empty());
  EXPECT_EQ(target, "old");
}

TEST_F(AskOnScreen, AStopSignalEndsTheWait) {
  terminal.type("ab");
  terminal.keys.push_back(platform::Key{KeyKind::stop, 0, 15});
  Text target = "old";
  // The exception is caught by hand because the signal number it carries, taken from the key, is
  // checked too.
  try {
    ask("Name", target);
    FAIL() << "no stop";
  } catch (const OutsideStop& stop) {
    EXPECT_EQ(stop.signal, 15);
  }
  EXPECT_EQ(target, "old");
}

// The line break after the reply moves the screen up one row, so the prompt written on row 24 is
// found on 23 while the cursor remains on 24.
TEST_F(AskOnScreen, APromptOnRow24ScrollsWithTheLineBreak) {
  locate(24, 1);
  replies({"x"});
  Text target;
  ask("Last", target);
  EXPECT_EQ(trimmed_row(screen(), 23), "Last? x");
  EXPECT_EQ(screen().row(), 24);
}

// Standard input and output redirected: the transcript holds the prompt, the finished reply
// and every line break, byte for byte.
struct ScriptCase {
  const char* what;
  std::string input;
  std::string transcript;
  std::string stored;
};

// Stands apart from the screen fixture, since these cases replace the streams rather than the
// terminal.
class ScriptedAsk : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptedAsk, EchoesTheReplyToStandardOutput) {
  const ScriptCase& c = GetParam();
  RedirectedStreams streams;
  streams.in = c.input;
  Text target = "old";
  ask("Where are the files (drive\\dir) located ", target);
  EXPECT_EQ(streams.out, c.transcript) << c.what;
  EXPECT_EQ(target, c.stored) << c.what;
}

const std::string where = "Where are the files (drive\\dir) located ? ";

// A carriage return ends a reply; line feeds are skipped wherever they stand. Edits leave no trace
// in the transcript: after "abX", a backspace and "c" only "abc" is echoed. The literals are split
// after \x08 and \x0b because a hex escape takes in every hex digit that follows, and "c" and "a"
// are such digits.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptedAsk,
    ::testing::Values(ScriptCase{"one reply", "d:\\up\r", where + "d:\\up\r\n", "d:\\up"},
                      ScriptCase{"line feeds ignored", "d:\\up\r\nrest", where + "d:\\up\r\n", "d:\\up"},
                      ScriptCase{"a line feed inside", "ab\ncd\r", where + "abcd\r\n", "abcd"},
                      ScriptCase{"edited by control characters",
                                 "abX\x08"
                                 "c\r",
                                 where + "abc\r\n", "abc"},
                      ScriptCase{"home and overwrite",
                                 "xbc\x0b"
                                 "a\r",
                                 where + "abc\r\n", "abc"},
                      ScriptCase{"refused, then accepted", "a,b\rok\r",
                                 where + "a,b\r\n\r\nRedo from start\r\n" + where + "ok\r\n", "ok"},
                      ScriptCase{"empty", "\r", where + "\r\n", ""}));

// "abc\n" fails like "abc", because a line feed does not finish a reply.
TEST(ScriptedAsk, InputEndingBeforeTheCarriageReturnFailsWith62) {
  for (const char* input : {"", "abc", "abc\n"}) {
    RedirectedStreams streams;
    streams.in = input;
    Text target = "old";
    EXPECT_EQ(error_of([&] { ask("Name", target); }), 62) << input;
    EXPECT_EQ(target, "old");
  }
}

// The unfinished "ab" is still echoed, with the mark directly behind it and no line end. The bytes
// after the break do not appear.
TEST(ScriptedAsk, ABreakByteEndsTheRunAfterTheEcho) {
  RedirectedStreams streams;
  streams.in =
      "ab\x03"
      "cd\r";
  Text target = "old";
  EXPECT_THROW(ask("Name", target), BreakStop);
  EXPECT_EQ(streams.out, "Name? ab*Break*");
}

// The joined item leaves the line open at 79 characters, and "? " would bring it to 81. The prompt
// therefore starts on a new line, even though the item itself asked for no line end.
TEST(ScriptedAsk, ThePromptFollowsTheFitTestOfTheStream) {
  RedirectedStreams streams;
  streams.in = "y\r";
  print_item(Text(std::string(79, '-')), Separator::join);
  Text target;
  ask("", target);
  EXPECT_EQ(streams.out, std::string(79, '-') + "\r\n? y\r\n");
}

}  // namespace
}  // namespace console
