// The harness itself, against small shell programs whose output is known.
#include "tests/vterm_harness.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tests {
namespace {

TerminalRun shell(const std::string& script) {
  return TerminalRun("/bin/sh", {"-c", script}, {{"PATH", "/usr/bin:/bin"}}, "/");
}

TEST(TerminalRunTest, ReadsTextCursorAndBellBackCellByCell) {
  // Row 3, column 5: "héllo ☺", then the cursor moved to row 10, column 20, then a bell.
  TerminalRun run = shell("printf '\\033[3;5Hh\\303\\251llo \\342\\230\\272\\033[10;20H\\007'; read x");
  ASSERT_TRUE(run.wait_for_cursor(10, 20)) << run.screen_text();
  EXPECT_EQ(run.row_trimmed(3), "    héllo ☺");
  EXPECT_EQ(run.cell(3, 6), U'é');
  EXPECT_EQ(run.cell(3, 11), U'☺');
  EXPECT_EQ(run.cell(3, 12), U' ');
  EXPECT_EQ(run.row_trimmed(4), "");
  EXPECT_EQ(run.row_text(4).size(), 80u);
  EXPECT_TRUE(run.wait_until([&] { return run.bells() == 1; }));
}

TEST(TerminalRunTest, TracksAlternateScreenCursorShapeAndVisibility) {
  TerminalRun run = shell("printf '\\033[?1049h\\033[4 q\\033[?25lX'; read x");
  ASSERT_TRUE(run.wait_for_text(1, 1, "X"));
  EXPECT_TRUE(run.alternate_screen());
  EXPECT_FALSE(run.cursor_block());
  EXPECT_FALSE(run.cursor_visible());
}

TEST(TerminalRunTest, KeepsTheAlternateScreenAsItStoodWhenLeft) {
  // The leaving sequence is written in two pieces, as a program's output may be read.
  TerminalRun run =
      shell("printf 'main'; printf '\\033[?1049h\\033[2;3HALT\\033[?10'; printf '49lX'; read x");
  ASSERT_TRUE(run.wait_until([&] { return run.before_leaving_alternate_screen().has_value(); }));
  const ScreenSnapshot& before = *run.before_leaving_alternate_screen();
  EXPECT_EQ(before.rows[1], "  ALT");
  EXPECT_EQ(before.cursor_row, 2);
  EXPECT_EQ(before.cursor_column, 6);
  EXPECT_TRUE(run.wait_for_row(1, "mainX"));
  EXPECT_FALSE(run.alternate_screen());
}

TEST(TerminalRunTest, AWaitLooksOnlyOnceTheProgramWaitsForAKey) {
  // The first text is there long before the program waits: a pause, a child that works and the
  // rest of the row come first, and the wait sees all of it.
  TerminalRun run = shell(
      "printf A; sleep 0.2; printf B; sh -c 'printf C; sleep 0.1'; printf 'D\\r\\n'; "
      "read x; printf \"got $x\"; read y");
  ASSERT_TRUE(run.wait_for_text(1, 1, "A")) << run.screen_text();
  EXPECT_EQ(run.row_trimmed(1), "ABCD");
  EXPECT_EQ(run.cursor_row(), 2);
  // Keys sent are taken before a wait ends, and what they make the program write is shown.
  run.type("ok");
  run.press(TerminalKey::enter);
  ASSERT_TRUE(run.wait_for_key_wait()) << run.screen_text();
  EXPECT_EQ(run.row_trimmed(2), "ok");
  EXPECT_EQ(run.row_trimmed(3), "got ok") << run.screen_text();
}

TEST(TerminalRunTest, SendsKeysAsTheTerminalDoes) {
  struct Case {
    const char* name;
    std::function<void(TerminalRun&)> send;
    const char* expected_hex;  // od -An -tx1 of what the program read, blanks removed
  };
  const std::vector<Case> cases = {
      {"character", [](TerminalRun& r) { r.type("a"); }, "61"},
      {"unicode character", [](TerminalRun& r) { r.type("é"); }, "c3a9"},
      {"enter", [](TerminalRun& r) { r.press(TerminalKey::enter); }, "0d"},
      {"backspace", [](TerminalRun& r) { r.press(TerminalKey::backspace); }, "7f"},
      {"ctrl-c", [](TerminalRun& r) { r.press_ctrl('c'); }, "03"},
      {"ctrl-left", [](TerminalRun& r) { r.press(TerminalKey::left, ctrl); }, "1b5b313b3544"},
      {"ctrl-end", [](TerminalRun& r) { r.press(TerminalKey::end, ctrl); }, "1b5b313b3546"},
      {"f1", [](TerminalRun& r) { r.press_function(1); }, "1b4f50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A raw terminal hands the whole sequence to one read, which dd turns into hex.
    TerminalRun run = shell(
        "stty raw -echo min 1; printf 'ready\\r\\n'; v=$(dd bs=64 count=1 2>/dev/null | od -An -tx1 | tr -d "
        "' \\n'); "
        "stty sane; echo \"got:$v.\"; read x");
    ASSERT_TRUE(run.wait_for_text(1, 1, "ready"));
    c.send(run);
    ASSERT_TRUE(run.wait_until([&] { return run.row_trimmed(2).rfind("got:", 0) == 0; }))
        << run.screen_text();
    EXPECT_EQ(run.row_trimmed(2), std::string("got:") + c.expected_hex + ".");
  }
}

TEST(TerminalRunTest, ReportsExitStatusSignalsAndHangup) {
  {
    TerminalRun run = shell("exit 7");
    EXPECT_EQ(run.wait_for_exit(), 7);
  }
  {
    TerminalRun run = shell("printf 'up\\r\\n'; exec cat >/dev/null");
    ASSERT_TRUE(run.wait_for_text(1, 1, "up"));
    run.send_signal(SIGTERM);
    EXPECT_EQ(run.wait_for_exit(), 128 + SIGTERM);
  }
  {
    TerminalRun run = shell("printf 'up\\r\\n'; exec cat >/dev/null");
    ASSERT_TRUE(run.wait_for_text(1, 1, "up"));
    run.close_terminal();
    EXPECT_EQ(run.wait_for_exit(), 128 + SIGHUP);
  }
}

TEST(TerminalRunTest, AnswersTheProgramsQueries) {
  // A cursor position report: the shell reads the emulator's answer back.
  TerminalRun run = shell(
      "stty raw -echo; printf '\\033[5;9H\\033[6n'; "
      "a=$(dd bs=1 count=6 2>/dev/null | od -An -c | tr -d ' '); "
      "stty sane; printf '\\033[1;1H%s' \"$a\"; read x");
  EXPECT_TRUE(run.wait_for_text(1, 1, "033[5;9R")) << run.screen_text();
}

}  // namespace
}  // namespace tests
