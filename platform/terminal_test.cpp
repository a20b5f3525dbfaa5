// The ncurses terminal on a pseudo-terminal of our own: a child process opens it on the pty's
// slave end, and the test plays the terminal on the master end.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/stop_signals.h"

namespace platform {
namespace {

// Turns a key into the one line that goes through the pipe, so tests compare plain text.
// Characters and stops carry their number, as in "character 122" for the letter z; the other kinds
// are told by name alone.
std::string describe(const Key& key) {
  switch (key.kind) {
    case KeyKind::character: return "character " + std::to_string(key.byte);
    case KeyKind::enter: return "enter";
    case KeyKind::backspace: return "backspace";
    case KeyKind::del: return "del";
    case KeyKind::left: return "left";
    case KeyKind::right: return "right";
    case KeyKind::ctrl_left: return "ctrl_left";
    case KeyKind::ctrl_right: return "ctrl_right";
    case KeyKind::home: return "home";
    case KeyKind::end: return "end";
    case KeyKind::ctrl_end: return "ctrl_end";
    case KeyKind::esc: return "esc";
    case KeyKind::ins: return "ins";
    case KeyKind::tab: return "tab";
    case KeyKind::line_feed: return "line_feed";
    case KeyKind::break_key: return "break_key";
    case KeyKind::ctrl_t: return "ctrl_t";
    case KeyKind::function: return "function";
    case KeyKind::other: return "other";
    case KeyKind::stop: return "stop " + std::to_string(key.signal);
    case KeyKind::end_of_input: return "end_of_input";
  }
  return "?";
}

// Row and column count from 1, like the cursor position given to show, while the grid counts from
// 0: grid_with(3, 5, "ALPHA") fills grid[2][4] to grid[2][8]. Nothing is checked, so the text has
// to fit in its row.
CellGrid grid_with(int row, int column, const std::string& text) {
  CellGrid grid{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    grid[row - 1][column - 1 + i].character = static_cast<std::uint8_t>(text[i]);
  }
  return grid;
}

// A child that runs `body` on a terminal opened on a fresh pty; the child tells the test
// lines through a pipe.
class PtyChild {
 public:
  using Body = std::function<void(Terminal&, const std::function<void(const std::string&)>& tell)>;

  // `environment` holds extra "NAME=value" settings for the child (LINES and COLUMNS are unset
  // unless given there); a null `term` leaves TERM unset.
  PtyChild(const char* term, int rows, int columns, Body body, std::vector<std::string> environment = {}) {
    // The pipe must exist before the fork, so that both processes hold its ends.
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The child gets the slave end as its standard input, output and error, with the size already
    // set when it starts. It lives entirely inside the branch below and leaves by _exit, so it
    // never returns into the test runner it was forked from.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      close(report[0]);
      if (term != nullptr) {
        setenv("TERM", term, 1);
      } else {
        unsetenv("TERM");
      }
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LINES");
      unsetenv("COLUMNS");
      // putenv keeps the pointer instead of copying the text. That works because `environment`
      // belongs to this constructor, which the child never leaves. It comes after the two unsetenv
      // calls, or a given LINES or COLUMNS would be lost again.
      for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
      int out = report[1];
      auto tell = [out](const std::string& line) {
        std::string l = line + "\n";
        (void)!write(out, l.data(), l.size());
      };
      auto terminal = open_terminal();
      if (!terminal) {
        tell("no terminal");
        _exit(1);
      }
      body(*terminal, tell);
      terminal->restore();
      _exit(0);
    }
    // With this copy closed, the child holds the last write end, so the pipe comes to its end when
    // the child exits.
    close(report[1]);
    report_ = report[0];
    // drain() reads until nothing is left, so on a blocking descriptor it would hang as soon as
    // the child fell silent.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~PtyChild() {
    // A status that wait() has stored means the child is already collected, and its process number
    // may belong to another process by now. Otherwise the child may still be waiting for a key, so
    // it is killed rather than waited for.
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(report_);
  }

  // The next line the child tells, reading the terminal's output meanwhile.
  std::string next_line() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      // One read can bring several lines; the rest stays in lines_ for the next call. With
      // "none\nwaiting\n" received, this call gives "none" and the next one "waiting" without
      // reading.
      if (auto at = lines_.find('\n'); at != std::string::npos) {
        std::string line = lines_.substr(0, at);
        lines_.erase(0, at + 1);
        return line;
      }
      // The terminal's side is watched and emptied too: a child whose screen output filled the pty
      // would block in its write and never get to tell its line.
      pollfd fds[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
      poll(fds, 2, 50);
      drain();
      char buffer[256];
      if (fds[0].revents & POLLIN) {
        ssize_t n = read(report_, buffer, sizeof buffer);
        if (n <= 0) return "(child ended)";
        lines_.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return "(timed out)";
  }

  // Reads the terminal's output until it holds `text` after offset `from`.
  bool wait_for_output(const std::string& text, std::size_t from = 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      // Reading comes before searching, and the search covers the whole collected output, so text
      // that came earlier or was split between two reads is found. A caller that wants only new
      // output passes the size it noted before as `from`.
      drain();
      if (output_.find(text, from) != std::string::npos) return true;
      pollfd fd{master_, POLLIN, 0};
      poll(&fd, 1, 50);
    }
    return false;
  }

  void send(const std::string& bytes) {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // Setting a new size on the master end also makes the kernel send SIGWINCH to the terminal's
    // foreground processes, which is how the child learns of it.
    ioctl(master_, TIOCSWINSZ, &size);
  }
  pid_t pid() const { return pid_; }
  int master() const { return master_; }
  const std::string& output() {
    drain();
    return output_;
  }

  // The wait status of the ended child.
  int wait() {
    // A child can be collected only once, so its status is kept for later calls and for the
    // destructor. There is no time limit here: call it when the child has what it needs to end.
    // The drain afterwards picks up what the child wrote last.
    if (status_ < 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      status_ = status;
    }
    drain();
    return status_;
  }

 private:
  void drain() {
    char buffer[4096];
    ssize_t n;
    // Ends on the error read gives when nothing is waiting, and equally on the one it gives once
    // the child's end is closed.
    while ((n = read(master_, buffer, sizeof buffer)) > 0)
      output_.append(buffer, static_cast<std::size_t>(n));
  }

  int master_ = -1;
  int report_ = -1;
  pid_t pid_ = -1;
  // Stays -1 until wait() has collected the child; a real wait status is not negative.
  int status_ = -1;
  std::string lines_;
  // Only ever grows, so an offset taken from its size stays valid for later searches.
  std::string output_;
};

// Reports every key until Ctrl-C.
void report_keys(Terminal& terminal, const std::function<void(const std::string&)>& tell) {
  terminal.show(CellGrid{}, 1, 1, CursorShape::underline);
  // Told after the first show has returned, so a test that waits for this line sends its first key
  // to a terminal already set up.
  tell("ready");
  for (;;) {
    Key key = terminal.read_key();
    tell(describe(key));
    if (key.kind == KeyKind::break_key || key.kind == KeyKind::stop) return;
  }
}

// `sent` is the raw bytes and `key` the text describe() gives for them. Being a C string, `sent`
// cannot hold a zero byte.
struct KeyCase {
  const char* sent;
  const char* key;
};

// What an xterm sends for each key (its keypad switched to application mode by ncurses).
const KeyCase xterm_keys[] = {
    {"a", "character 97"},
    {"\xc3\xa9", "character 130"},
    {"\xe2\x82\xac", "other"},
    {"\r", "enter"},
    {"\n", "line_feed"},
    {"\x7f", "backspace"},
    {"\x08", "backspace"},
    {"\t", "tab"},
    {"\x1b", "esc"},
    {"\x1b[3~", "del"},
    {"\x1b[2~", "ins"},
    {"\x1bOH", "home"},
    {"\x1bOF", "end"},
    {"\x1bOD", "left"},
    {"\x1bOC", "right"},
    {"\x1bOA", "other"},
    {"\x1b[5~", "other"},
    {"\x1b[1;5D", "ctrl_left"},
    {"\x1b[1;5C", "ctrl_right"},
    {"\x1b[1;5F", "ctrl_end"},
    {"\x1b[1;5H", "other"},
    {"\x1bOP", "function"},
    {"\x1b[24~", "function"},
    {"\x14", "ctrl_t"},
    {"\x01", "character 1"},
    {"\x1a", "character 26"},
    {"\x13", "character 19"},
    {"\x11", "character 17"},
    {"\x07", "other"},
    // Alt with a key, or Esc with text right behind it: no sequence a terminal sends, so the
    // Esc key and the text.
    {"\x1b"
     "a",
     "esc then character 97"},
    {"\x1b[1;9Z", "other"},  // a control sequence that the entry does not know is one key
    {"\x03", "break_key"},
};

TEST(TerminalTest, DecodesTheKeysAnXtermSends) {
  PtyChild child("xterm-256color", 25, 80, report_keys);
  ASSERT_EQ(child.next_line(), "ready");
  for (const auto& c : xterm_keys) {
    child.send(c.sent);
    std::string_view keys = c.key;  // "esc then character 97" for two keys
    for (std::size_t then; (then = keys.find(" then ")) != keys.npos; keys.remove_prefix(then + 6))
      EXPECT_EQ(child.next_line(), keys.substr(0, then)) << ::testing::PrintToString(std::string(c.sent));
    EXPECT_EQ(child.next_line(), keys) << "for the bytes " << ::testing::PrintToString(std::string(c.sent));
  }
  child.wait();
}

TEST(TerminalTest, FindsCtrlArrowsForATerminalEntryWithoutThem) {
  // vt100 has no names for the modified arrows; the xterm sequences are defined for it.
  PtyChild child("vt100", 25, 80, report_keys);
  ASSERT_EQ(child.next_line(), "ready");
  for (const KeyCase& c :
       {KeyCase{"\x1b[1;5D", "ctrl_left"}, KeyCase{"\x1b[1;5C", "ctrl_right"},
        KeyCase{"\x1b[1;5F", "ctrl_end"}, KeyCase{"\x1bOD", "left"}, KeyCase{"\x03", "break_key"}}) {
    child.send(c.sent);
    EXPECT_EQ(child.next_line(), c.key) << ::testing::PrintToString(std::string(c.sent));
  }
}

TEST(TerminalTest, StopSignalsEndAWaitForAKey) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    PtyChild child("xterm-256color", 25, 80, report_keys);
    ASSERT_EQ(child.next_line(), "ready");
    // The signal comes from outside and not through a typed key, so SIGINT too is expected as a
    // stop with its number, not as break_key.
    kill(child.pid(), signal);
    EXPECT_EQ(child.next_line(), "stop " + std::to_string(signal));
    int status = child.wait();
    // A normal exit with 0 shows that the signal was caught and the child went on to its restore;
    // an uncaught one would have killed it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST(TerminalTest, ReadKeyWithinGivesUpAfterItsTime) {
  PtyChild child("xterm-256color", 25, 80, [](Terminal& terminal, const auto& tell) {
    terminal.show(CellGrid{}, 1, 1, CursorShape::underline);
    tell(terminal.read_key_within(30) ? "key" : "none");
    // Marks the end of the first wait. A "z" sent earlier could be taken by that wait, and the
    // "none" would never come.
    tell("waiting");
    auto key = terminal.read_key_within(5000);
    tell(key ? describe(*key) : "none");
  });
  EXPECT_EQ(child.next_line(), "none");
  ASSERT_EQ(child.next_line(), "waiting");
  child.send("z");
  EXPECT_EQ(child.next_line(), "character 122");
}

TEST(TerminalTest, DrawsCodePage437AsUnicodeAndOnlyWhatChanged) {
  PtyChild child("xterm-256color", 25, 80, [](Terminal& terminal, const auto&) {
    // The text is on row 3 and the two special characters side by side on row 4, so their UTF-8
    // forms can be searched for as one string. The later Z in grid[10][20] is row 11, column 21,
    // with the cursor put just after it.
    CellGrid grid = grid_with(3, 5, "ALPHA");
    grid[3][0].character = 1;     // a smiley
    grid[3][1].character = 0xC9;  // a double corner
    terminal.show(grid, 3, 10, CursorShape::underline);
    terminal.read_key();
    grid[10][20].character = 'Z';
    terminal.show(grid, 11, 22, CursorShape::underline);
    terminal.read_key();
  });
  ASSERT_TRUE(child.wait_for_output("ALPHA"));
  EXPECT_TRUE(child.wait_for_output("\xe2\x98\xba\xe2\x95\x94")) << "smiley and corner, as UTF-8";
  // Taken while the child waits for its first key, so what follows this offset belongs to the
  // second show.
  std::size_t before = child.output().size();
  child.send("x");
  ASSERT_TRUE(child.wait_for_output("Z", before));
  std::string second = child.output().substr(before);
  EXPECT_EQ(second.find("ALPHA"), std::string::npos) << "an unchanged row was sent again";
  // One letter and its cursor moves fit well under 40 bytes, half the 80 columns of a single row,
  // so even one row redrawn in full would break the limit.
  EXPECT_LT(second.size(), 40u) << ::testing::PrintToString(second);
  child.send("x");
  child.wait();
}

TEST(TerminalTest, CursorShapeTellsInsertFromOverwrite) {
  PtyChild child("xterm-256color", 25, 80, [](Terminal& terminal, const auto&) {
    terminal.show(CellGrid{}, 1, 1, CursorShape::underline);
    terminal.read_key();
    terminal.show(CellGrid{}, 1, 1, CursorShape::block);
    terminal.read_key();
  });
  // Cursor style 4 is the steady underline and style 2, looked for below, the steady block.
  ASSERT_TRUE(child.wait_for_output("\x1b[4 q"));
  std::size_t before = child.output().size();
  child.send("x");
  EXPECT_TRUE(child.wait_for_output("\x1b[2 q", before));
  child.send("x");
  child.wait();
  // Given back: the terminal's own cursor style (0), not a steady block of its own.
  const std::string& output = child.output();
  // The last occurrences are compared, because the order counts: a reset followed by another shape
  // would leave the shell with that shape.
  std::size_t reset = output.rfind("\x1b[0 q");
  ASSERT_NE(reset, std::string::npos) << ::testing::PrintToString(output);
  EXPECT_GT(reset, output.rfind("\x1b[2 q"));
  EXPECT_GT(reset, output.rfind("\x1b[4 q"));
}

TEST(TerminalTest, ASmallTerminalIsToldUntilItGrows) {
  PtyChild child("xterm-256color", 20, 60, [](Terminal& terminal, const auto& tell) {
    terminal.show(grid_with(1, 1, "HELLO"), 1, 6, CursorShape::underline);
    tell("shown");
    Key key = terminal.read_key();
    tell(describe(key));
  });
  ASSERT_EQ(child.next_line(), "shown");
  ASSERT_TRUE(child.wait_for_output("at least 80 columns and 24 rows"));
  // Looked at only once the notice has arrived, so the missing text is not merely late.
  EXPECT_EQ(child.output().find("HELLO"), std::string::npos);
  child.send("q");  // not taken while the screen cannot be seen
  child.resize(25, 80);
  // The child is still inside read_key and makes no second show, so the wait for a key has to
  // notice the new size and draw the stored grid itself.
  EXPECT_TRUE(child.wait_for_output("HELLO"));
  child.send("k");
  // 107 is the letter k; had the earlier q been kept, this would be "character 113".
  EXPECT_EQ(child.next_line(), "character 107");
}

TEST(TerminalTest, TheSizeComesFromTheTerminalNotFromTheEnvironment) {
  // Stale settings from an earlier window, on a terminal that is large enough, and the reverse.
  struct Case {
    int rows, columns;
    std::vector<std::string> environment;
    bool shown;
  };
  for (const Case& c :
       {Case{25, 80, {"LINES=20", "COLUMNS=60"}, true}, Case{20, 60, {"LINES=25", "COLUMNS=80"}, false}}) {
    SCOPED_TRACE(c.rows);
    PtyChild child(
        "xterm-256color", c.rows, c.columns,
        [](Terminal& terminal, const auto& tell) {
          terminal.show(grid_with(1, 1, "HELLO"), 1, 6, CursorShape::underline);
          tell("shown");
          terminal.read_key();
        },
        c.environment);
    ASSERT_EQ(child.next_line(), "shown");
    child.send("\x03");  // a key that counts even while the terminal is too small
    child.wait();
    // One flag settles both checks: either the grid's text is there and the notice is not, or the
    // reverse.
    EXPECT_EQ(child.output().find("HELLO") != std::string::npos, c.shown)
        << ::testing::PrintToString(child.output());
    EXPECT_EQ(child.output().find("Please make it larger") == std::string::npos, c.shown);
  }
}

// One of the 25 rows has to be left out. With the cursor on row 12 the view is rows 1 to 24, on
// row 25 it is rows 2 to 25, and back on row 24 it is rows 1 to 24 again.
TEST(TerminalTest, TwentyFourRowsShowTheRowsAroundTheCursor) {
  PtyChild child("xterm-256color", 24, 80, [](Terminal& terminal, const auto&) {
    CellGrid grid = grid_with(1, 1, "TOPROW");
    for (int i = 0; i < 6; ++i) grid[24][i].character = static_cast<std::uint8_t>("BOTTOM"[i]);
    terminal.show(grid, 12, 1, CursorShape::underline);
    terminal.read_key();
    terminal.show(grid, 25, 7, CursorShape::underline);
    terminal.read_key();
    terminal.show(grid, 24, 1, CursorShape::underline);
    terminal.read_key();
  });
  ASSERT_TRUE(child.wait_for_output("TOPROW"));
  EXPECT_EQ(child.output().find("BOTTOM"), std::string::npos) << "row 25 is out of view";
  EXPECT_EQ(child.output().find("Please make it larger"), std::string::npos);
  std::size_t before = child.output().size();
  child.send("x");
  ASSERT_TRUE(child.wait_for_output("BOTTOM", before)) << "the cursor on row 25 brings it into view";
  EXPECT_EQ(child.output().find("TOPROW", before), std::string::npos) << "row 1 is out of view then";
  // Moved forward, or the TOPROW of the first screen would satisfy the next wait.
  before = child.output().size();
  child.send("x");
  EXPECT_TRUE(child.wait_for_output("TOPROW", before));
  child.send("x");
  child.wait();
}

TEST(TerminalTest, ATerminalThatCannotPlaceTheCursorIsNoScreen) {
  // Three ways to fail: an entry without cursor movement, a name without an entry, and no TERM at
  // all. The cast gives the list one element type, which a bare nullptr would prevent.
  for (const char* term : {"dumb", "no-such-terminal", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term ? term : "unset");
    PtyChild child(term, 25, 80, [](Terminal&, const auto& tell) { tell("opened"); });
    EXPECT_EQ(child.next_line(), "no terminal");
    child.wait();
    EXPECT_EQ(child.output(), "") << "nothing sent to it";
  }
}

TEST(TerminalTest, TheLastScreenStaysOnTheNormalScreen) {
  PtyChild child("xterm-256color", 25, 80, [](Terminal& terminal, const auto& tell) {
    CellGrid grid = grid_with(1, 3, "FIRST");
    grid[2][0].character = 0xC9;  // a double corner on row 3
    grid[2][1].character = 0x1B;  // an escape byte, drawn as its arrow
    // The cursor stands on row 20, below the last text, to show that its position does not add
    // blank rows to what is left behind.
    terminal.show(grid, 20, 1, CursorShape::block);
    terminal.restore_leaving_screen();
    terminal.restore_leaving_screen();  // twice is harmless
    tell("given back");
  });
  ASSERT_EQ(child.next_line(), "given back");
  child.wait();
  const std::string& output = child.output();
  std::size_t left = output.find("\x1b[?1049l");
  // Must stop the test here: the message further down calls substr(left), which throws for an
  // offset past the end.
  ASSERT_NE(left, std::string::npos);
  // Rows 1 to 3, trimmed, each ended, after everything else; nothing for the blank rows below.
  // (The pty adds the carriage returns to the line feeds, as the shell's settings say.)
  const std::string rows = "  FIRST\r\n\r\n\xe2\x95\x94\xe2\x86\x90\r\n";
  EXPECT_TRUE(output.ends_with(rows)) << ::testing::PrintToString(output.substr(left));
  // The first occurrence must also be the one at the very end. The rows would appear again if the
  // second call, or the restore() that PtyChild makes after the body, wrote them anew.
  EXPECT_EQ(output.find(rows), output.size() - rows.size()) << "written once";
}

// The line settings of the shell, as the child sees them on its terminal.
std::string line_settings() {
  // Runs in the child, whose standard input is the pty's slave end. "raw" means no more than that
  // line-wise input is off.
  termios now{};
  if (tcgetattr(STDIN_FILENO, &now) != 0) return "none";
  return std::string(now.c_lflag & ICANON ? "canonical" : "raw") + (now.c_lflag & ECHO ? " echo" : "");
}

TEST(TerminalTest, RestoreGivesBackTheScreenAndTheSettings) {
  PtyChild child("xterm-256color", 25, 80, [](Terminal& terminal, const auto& tell) {
    terminal.show(grid_with(1, 1, "X"), 1, 2, CursorShape::block);
    terminal.restore();
    terminal.restore();  // twice is harmless
    tell(line_settings());
    // A key after restore (as for the last question of a run) is read without a line end.
    tell(describe(terminal.read_key()));
    tell(line_settings());
  });
  // A new pty's settings are the shell's: lines, with echo.
  const std::string shell = "canonical echo";
  EXPECT_EQ(child.next_line(), shell);
  // This sequence leaves the alternate screen, and the next one makes the cursor visible again.
  EXPECT_TRUE(child.wait_for_output("\x1b[?1049l"));
  EXPECT_TRUE(child.wait_for_output("\x1b[?25h"));
  child.send("x");
  EXPECT_EQ(child.next_line(), "character 120");
  // read_key has to switch the settings for its own wait and put them back by itself, as no
  // restore comes between the key and this line.
  EXPECT_EQ(child.next_line(), shell);
}

TEST(TerminalTest, ACrashGivesTheTerminalBackAndDiesOfItsSignal) {
  for (int signal : {SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(signal);
    PtyChild child("xterm-256color", 25, 80, [signal](Terminal& terminal, const auto& tell) {
      terminal.show(grid_with(1, 1, "X"), 1, 2, CursorShape::block);
      tell("shown");
      // The body does not return from here, so PtyChild's own restore() is never reached and only
      // the handling of the signal can give the terminal back.
      raise(signal);
    });
    ASSERT_EQ(child.next_line(), "shown");
    int status = child.wait();
    // The child must die of the very signal, not exit with a code, so that its parent still sees a
    // crash.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_TRUE(child.wait_for_output("\x1b[?1049l"));
    EXPECT_TRUE(child.wait_for_output("\x1b[?25h"));
    termios after{};
    // The child is gone, so the settings are asked for on the master end, which on Linux answers
    // with those of the slave.
    ASSERT_EQ(tcgetattr(child.master(), &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
  }
}

}  // namespace
}  // namespace platform
