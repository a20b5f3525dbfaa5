// quilldock on an xterm: the start screen, the reply editor's keys as a terminal sends them,
// and the terminal given back on every way out.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/scripted_run.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

const std::string prompt = "Where are the files (drive\\dir) located ";
constexpr int reply_column = 43;  // after the prompt, the question mark and a blank

class QuilldockOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<TerminalRun>(built_program("quilldock"), std::vector<std::string>{},
                                        drives.environment(), drives.path('C', "TEMP"));
    ASSERT_TRUE(run->wait_for_cursor(12, reply_column) && run->wait_for_row(12, prompt + "?"))
        << run->screen_text();
  }

  TempDrives drives;
  std::unique_ptr<TerminalRun> run;
};

TEST_F(QuilldockOnTerminal, StartScreenStandsAtItsRowsAndColumns) {
  EXPECT_EQ(run->row_trimmed(1), std::string(32, ' ') + "QUILLDOCK") << run->screen_text();
  EXPECT_EQ(run->cell(1, 32), U' ');
  EXPECT_EQ(run->row_trimmed(2), "");
  EXPECT_EQ(run->row_trimmed(3), "QUILLDOCK will do this:");
  EXPECT_EQ(run->row_trimmed(4), "");
  const char* lines[] = {"Reads the directory in the area where your files reside",
                         "Compiles a list of these files",
                         "Offers to display the .DIZ file within each archived file",
                         "Offers to copy the entire file to the directory you specify",
                         "Allows setting the 'cost' of the file (optionally)",
                         "Builds a script file for use by WCFILE to allow auto-adding files"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(run->row_trimmed(5 + i), lines[i]);
  EXPECT_EQ(run->row_trimmed(11), "");
  EXPECT_EQ(run->row_text(12).substr(0, 42), prompt + "? ");
  EXPECT_EQ(run->cursor_row(), 12);
  EXPECT_EQ(run->cursor_column(), reply_column);
  for (int row = 13; row <= 25; ++row) EXPECT_EQ(run->row_trimmed(row), "") << "row " << row;
  EXPECT_TRUE(run->alternate_screen());
  EXPECT_TRUE(run->cursor_visible());
  EXPECT_FALSE(run->cursor_block()) << "overwrite mode shows an underline";
}

struct EditCase {
  const char* name;
  std::function<void(TerminalRun&)> keys;
  std::string reply;  // row 12 after the prompt
  int cursor_column;
  bool block_cursor;
};

TEST_F(QuilldockOnTerminal, EditsTheReplyWithTheKeysOfAnXterm) {
  run.reset();  // each case on its own run
  const std::vector<EditCase> cases = {
      {"typing", [](TerminalRun& r) { r.type("abc"); }, "abc", 46, false},
      {"overwrite",
       [](TerminalRun& r) {
         r.type("abcd");
         r.press(TerminalKey::home);
         r.type("XY");
       },
       "XYcd", 45, false},
      {"insert",
       [](TerminalRun& r) {
         r.type("abcd");
         r.press(TerminalKey::home);
         r.press(TerminalKey::insert);
         r.type("XY");
       },
       "XYabcd", 45, true},
      {"ctrl-left",
       [](TerminalRun& r) {
         r.type("one two");
         r.press(TerminalKey::left, ctrl);
         r.type("X");
       },
       "one Xwo", 48, false},
      {"ctrl-left ends insert mode",
       [](TerminalRun& r) {
         r.press(TerminalKey::insert);
         r.type("one two");
         r.press(TerminalKey::left, ctrl);
       },
       "one two", 47, false},
      {"ctrl-right",
       [](TerminalRun& r) {
         r.type("one two");
         r.press(TerminalKey::home);
         r.press(TerminalKey::right, ctrl);
         r.type("X");
       },
       "one Xwo", 48, false},
      {"ctrl-end",
       [](TerminalRun& r) {
         r.type("abcdef");
         for (int i = 0; i < 3; ++i) r.press(TerminalKey::left);
         r.press(TerminalKey::end, ctrl);
       },
       "abc", 46, false},
      {"esc",
       [](TerminalRun& r) {
         r.type("abc");
         r.press(TerminalKey::escape);
       },
       "", 43, false},
      {"backspace",
       [](TerminalRun& r) {
         r.type("abc");
         r.press(TerminalKey::backspace);
       },
       "ab", 45, false},
      {"backspace at the start",
       [](TerminalRun& r) {
         r.type("abc");
         r.press(TerminalKey::home);
         r.press(TerminalKey::backspace);
       },
       "bc", 43, false},
      {"del",
       [](TerminalRun& r) {
         r.type("abc");
         r.press(TerminalKey::home);
         r.press(TerminalKey::del);
       },
       "bc", 43, false},
      {"tab from position 3",
       [](TerminalRun& r) {
         r.type("abc");
         r.press(TerminalKey::tab);
         r.type("x");
       },
       "abc     x", 52, false},
      {"ctrl-t and F1 do nothing",
       [](TerminalRun& r) {
         r.type("ab");
         r.press_ctrl('t');
         r.press_function(1);
       },
       "ab", 45, false},
      {"a code page 437 letter", [](TerminalRun& r) { r.type("café░"); }, "café░", 48, false},
      {"an ordinary control character shows its glyph", [](TerminalRun& r) { r.press_ctrl('a'); }, "☺", 44,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRun r(built_program("quilldock"), {}, drives.environment(), drives.path('C', "TEMP"));
    ASSERT_TRUE(r.wait_for_cursor(12, reply_column)) << r.screen_text();
    c.keys(r);
    std::string expected = prompt + "? " + c.reply;
    ASSERT_TRUE(r.wait_until([&] {
      return r.row_trimmed(12) == expected.substr(0, expected.find_last_not_of(' ') + 1) &&
             r.cursor_column() == c.cursor_column && r.cursor_block() == c.block_cursor;
    })) << r.screen_text()
        << "block cursor: " << r.cursor_block();
    EXPECT_EQ(r.bells(), 0);
  }
}

TEST_F(QuilldockOnTerminal, KeysWithoutAMeaningBeep) {
  for (const auto& send : std::vector<std::function<void(TerminalRun&)>>{
           [](TerminalRun& r) { r.press(TerminalKey::up); },
           [](TerminalRun& r) { r.press(TerminalKey::page_down); }, [](TerminalRun& r) { r.type("€"); },
           [](TerminalRun& r) { r.press_ctrl('g'); }}) {
    run->forget_bells();
    send(*run);
    EXPECT_TRUE(run->wait_until([&] { return run->bells() == 1; })) << run->screen_text();
  }
  EXPECT_EQ(run->row_trimmed(12), prompt + "?");
  EXPECT_EQ(run->cursor_column(), reply_column);
}

// What arrives in one write with an Esc before it: the Esc key and typed text (a paste, keys
// batched over a slow link), or a control sequence this terminal entry does not know, which beeps
// as one key. The text after either is typed.
TEST(QuilldockEscOnTerminal, EscWithTextBehindItInOneWriteIsTheEscKeyThenTheText) {
  struct Case {
    std::string bytes;
    std::string reply;
    int bells;
  };
  for (const Case& c : {
           Case{"\x1b"
                "C:\\UPLOADS",
                "C:\\UPLOADS", 0},  // Esc empties XYZ, then the text
           Case{"\x1b"
                "\x1b"
                "AB",
                "AB", 0},  // Esc twice, then the text
           Case{"\x1b[1;9Z"
                "AB",
                "XYZAB", 1},  // an unknown CSI sequence beeps
           Case{"\x1bOz"
                "AB",
                "XYZAB", 1},  // so does an unknown SS3 one
       }) {
    TempDrives drives;
    TerminalRun r(built_program("quilldock"), {}, drives.environment(), drives.path('C', "TEMP"));
    ASSERT_TRUE(r.wait_for_cursor(12, reply_column)) << r.screen_text();
    r.type("XYZ");
    ASSERT_TRUE(r.wait_for_row(12, prompt + "? XYZ")) << r.screen_text();
    r.send_bytes(c.bytes);
    EXPECT_TRUE(r.wait_for_row(12, prompt + "? " + c.reply))
        << ::testing::PrintToString(c.bytes) << r.screen_text();
    EXPECT_EQ(r.bells(), c.bells) << ::testing::PrintToString(c.bytes);
  }
}

// The first prompt answered after an Esc in the same write: the run goes on to the review.
TEST_F(QuilldockOnTerminal, APastedFolderAfterEscStartsTheReview) {
  drives.write('C', "UPLOADS/A.TXT", "a");
  run->type("XYZ");
  ASSERT_TRUE(run->wait_for_row(12, prompt + "? XYZ")) << run->screen_text();
  run->send_bytes(
      "\x1b"
      "C:\\UPLOADS\r");
  EXPECT_TRUE(run->wait_for_row(2, "Do you wish to add this file to the database ?")) << run->screen_text();
}

TEST_F(QuilldockOnTerminal, AReplyWrapsOntoTheNextRowAndStopsAt255Characters) {
  std::string forty(40, 'w');
  run->type(forty);
  // Columns 43 to 80 take 38 characters; the last two go to row 13.
  ASSERT_TRUE(run->wait_for_cursor(13, 3)) << run->screen_text();
  EXPECT_EQ(run->row_trimmed(13), "ww");
  run->type(std::string(215, 'x'));  // 255 in all
  // 42 + 255 = 297 columns: rows 12 to 15, the last character in column 57 of row 15.
  ASSERT_TRUE(run->wait_for_cursor(15, 58)) << run->screen_text();
  EXPECT_EQ(run->bells(), 0);
  run->type("y");
  EXPECT_TRUE(run->wait_until([&] { return run->bells() == 1; }));
  run->press(TerminalKey::right);
  EXPECT_TRUE(run->wait_until([&] { return run->bells() == 2; }));
  ASSERT_TRUE(run->wait_for_key_wait()) << run->screen_text();
  EXPECT_EQ(run->row_trimmed(15), std::string(57, 'x'));
  EXPECT_EQ(run->cursor_column(), 58);
}

TEST_F(QuilldockOnTerminal, ACommaInTheReplyIsRefusedWithRedoFromStart) {
  run->type("a,b");
  run->press(TerminalKey::enter);
  ASSERT_TRUE(run->wait_for_row(14, "Redo from start")) << run->screen_text();
  EXPECT_TRUE(run->wait_for_row(15, prompt + "?"));
  EXPECT_EQ(run->row_trimmed(12), prompt + "? a,b");
  EXPECT_EQ(run->row_trimmed(13), "");
  EXPECT_TRUE(run->wait_for_cursor(15, reply_column));
}

TEST_F(QuilldockOnTerminal, RefusalsScrollRowsOneTo24AndLeaveRow25) {
  // Each refusal takes three rows below the reply: the prompt comes on rows 15, 18, 21, 24,
  // and the fifth one scrolls the screen up by three.
  for (int prompt_row : {15, 18, 21, 24, 24}) {
    run->type("a,b");
    run->press(TerminalKey::enter);
    ASSERT_TRUE(run->wait_for_cursor(prompt_row, reply_column) && run->wait_for_row(prompt_row, prompt + "?"))
        << run->screen_text();
  }
  EXPECT_TRUE(run->wait_for_row(2, "Reads the directory in the area where your files reside"))
      << run->screen_text();
  EXPECT_EQ(run->row_trimmed(1), "");
  EXPECT_EQ(run->row_trimmed(21), prompt + "? a,b");
  EXPECT_EQ(run->row_trimmed(22), "");
  EXPECT_EQ(run->row_trimmed(23), "Redo from start");
  EXPECT_EQ(run->row_trimmed(25), "");
}

TEST_F(QuilldockOnTerminal, CtrlCWritesBreakAfterTheReplyAndEndsWith130) {
  run->type("abc");
  run->press(TerminalKey::home);  // the break goes to the end of the reply first
  run->press_ctrl('c');
  // The program may have given the terminal back before a wait looks: read the alternate screen
  // as it stood then, or as it stands now.
  auto break_row = [&] {
    const auto& before = run->before_leaving_alternate_screen();
    return before ? before->rows[11] : run->row_trimmed(12);
  };
  ASSERT_TRUE(run->wait_until([&] { return break_row() == prompt + "? abc*Break*"; })) << break_row();
  // The end of a broken run waits for a key after a pause that drops keys typed ahead.
  EXPECT_TRUE(run->wait_until([&] {
    return run->screen_text().find("Hit any key to return to system") != std::string::npos;
  })) << run->screen_text();
  // The pause is over once the program waits for the key: one key ends it.
  run->type("x");
  EXPECT_EQ(run->wait_for_exit(), 130) << run->screen_text();
  EXPECT_FALSE(run->alternate_screen());
  EXPECT_TRUE(run->cursor_visible());
}

TEST_F(QuilldockOnTerminal, TerminalIsGivenBackAfterAStopFromOutside) {
  run.reset();  // each case on its own run: two at once on one C:\TEMP are refused
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TerminalRun r(built_program("quilldock"), {}, drives.environment(), drives.path('C', "TEMP"));
    ASSERT_TRUE(r.wait_for_cursor(12, reply_column)) << r.screen_text();
    r.type("abc");
    ASSERT_TRUE(r.wait_for_cursor(12, reply_column + 3));
    r.send_signal(signal);
    EXPECT_EQ(r.wait_for_exit(), 128 + signal) << r.screen_text();
    EXPECT_FALSE(r.alternate_screen());
    EXPECT_TRUE(r.cursor_visible());
    // What the terminal got last: the alternate screen left and the normal cursor.
    const std::string& got = r.received();
    std::size_t entered = got.rfind(terminfo_string("smcup"));
    ASSERT_NE(entered, std::string::npos);
    EXPECT_NE(got.find(terminfo_string("rmcup"), entered), std::string::npos);
    EXPECT_NE(got.find(terminfo_string("cnorm"), entered), std::string::npos);
  }
}

TEST_F(QuilldockOnTerminal, AClosedTerminalEndsTheRun) {
  run->type("abc");
  ASSERT_TRUE(run->wait_for_cursor(12, reply_column + 3));
  run->close_terminal();
  EXPECT_TRUE(run->wait_for_exit().has_value()) << "still waiting on a terminal that is gone";
}

TEST_F(QuilldockOnTerminal, ASecondCtrlCEndsACommandThatIgnoresTheFirst) {
  run.reset();  // a run of its own, with an interpreter that ignores Ctrl-C
  namespace fs = std::filesystem;
  fs::path stubborn = drives.path('C', "STUBBORN");
  write_file(stubborn, "#!/bin/sh\ntrap '' INT\necho RUNNING\nwhile :; do sleep 1; done\n");
  fs::permissions(stubborn, fs::perms(0755));
  auto environment = drives.environment();
  environment["COMSPEC"] = stubborn.string();
  TerminalRun r(built_program("quilldock"), {}, environment, drives.path('C', "TEMP"));
  ASSERT_TRUE(r.wait_for_cursor(12, reply_column)) << r.screen_text();
  drives.write('C', "UPLOADS/A.TXT", "a");
  r.type("C:\\UPLOADS\r");
  ASSERT_TRUE(r.wait_while_working([&] { return r.screen_text().find("RUNNING") != std::string::npos; }))
      << r.screen_text();
  r.press_ctrl('c');
  r.press_ctrl('c');
  // The command is gone and quilldock carries on: it waits for a key again (or has ended).
  EXPECT_TRUE(r.wait_for_key_wait() || !r.running()) << r.screen_text();
}

}  // namespace
}  // namespace tests
