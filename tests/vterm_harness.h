// Runs a built program on a pseudo-terminal of 25 rows and 80 columns and reads its screen back
// through a terminal emulator, cell by cell, as a sysop at an xterm would see it.
//
//   tests::TerminalRun run(tests::built_program("quilldock"), {}, drives.environment(), drives.path('C',
//   "TEMP")); ASSERT_TRUE(run.wait_for_text(12, 1, "Where are the files")) << run.screen_text();
//   run.type("C:\\UPLOADS");
//   run.press(tests::TerminalKey::enter);
//   EXPECT_EQ(run.wait_for_exit(), 0);
//
// Rows and columns count from 1, as on the console's screen. Every wait reads what the program
// has written so far into the emulator (and writes the emulator's answers to queries back to the
// program); nothing is read between waits, so check the screen only after a wait. A wait looks at
// the screen only while the program (with every process it started) waits for a key, every key
// sent has been taken and all its output is on the screen: the state a person compares, which
// holds still however slowly a loaded machine runs the program.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tests {

using namespace std::chrono_literals;

// How long a wait gives the program before it is given up (and the test fails).
inline constexpr std::chrono::milliseconds default_wait = 20000ms;

// Keys other than characters, sent as the terminal sends them (the emulator's own sequences,
// which follow the keypad modes that the program switched on).
enum class TerminalKey {
  enter,
  tab,
  backspace,
  escape,
  up,
  down,
  left,
  right,
  insert,
  del,
  home,
  end,
  page_up,
  page_down
};

// Modifier bits, to combine with |.
enum Modifier : unsigned { no_modifier = 0, shift = 1, alt = 2, ctrl = 4 };
inline Modifier operator|(Modifier a, Modifier b) { return Modifier(unsigned(a) | unsigned(b)); }

// The screen as it stood at one moment: rows trimmed of their trailing blanks, the cursor.
struct ScreenSnapshot {
  std::vector<std::string> rows;  // rows[0] is row 1
  int cursor_row = 0;
  int cursor_column = 0;
};

// The terminal a run gets: its size and its type.
struct TerminalSetup {
  int rows = 25;
  int columns = 80;
  std::optional<std::string> term = "xterm-256color";  // nothing: TERM is not set
  // When given, standard input is this file instead of the terminal (a scripted run whose output
  // goes to a terminal).
  std::filesystem::path input{};
  // When given, standard output goes into this file; standard error stays the terminal, which is
  // still the run's controlling terminal.
  std::filesystem::path output{};
  // `stty tostop`: a process outside the terminal's foreground job that writes to it is stopped.
  bool tostop = false;
};

class TerminalRun {
 public:
  // Starts the program with the arguments, in the working directory, with exactly the given
  // environment plus TERM (and LANG=C.UTF-8 unless LANG or LC_ALL is given).
  TerminalRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment,
              const std::filesystem::path& working_directory, const TerminalSetup& setup = {});
  // A program still running is killed (SIGKILL) and reaped.
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // --- The screen, as the emulator holds it after the last wait.
  // The characters of a row as UTF-8, all 80 columns (an empty cell is a blank).
  std::string row_text(int row) const;
  // The same with the blanks at its end removed ("" for an empty row).
  std::string row_trimmed(int row) const;
  // The character of one cell as a Unicode code point (a blank for an empty cell).
  char32_t cell(int row, int column) const;
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const;
  // True for a block cursor, false for an underline or a bar.
  bool cursor_block() const;
  bool alternate_screen() const;
  // How many times the bell rang since the start (or since forget_bells).
  int bells() const;
  void forget_bells();
  // The whole screen, row by row with row numbers, for failure messages.
  std::string screen_text() const;
  // Every byte the program has written to the terminal so far.
  const std::string& received() const;
  // The alternate screen just before the program last left it (what it showed before it gave
  // the terminal back, which a wait may not see), or nothing while it has not left it.
  const std::optional<ScreenSnapshot>& before_leaving_alternate_screen() const;

  // --- Keys. Each is written to the program at once.
  // Each character of a UTF-8 text as typed (no modifiers).
  void type(std::string_view utf8);
  void press(TerminalKey key, Modifier modifiers = no_modifier);
  // F1 to F12.
  void press_function(int number, Modifier modifiers = no_modifier);
  // Ctrl with a letter or one of @[\]^_: the one control byte a terminal sends for it.
  void press_ctrl(char letter);
  // Raw bytes, for what the keys above cannot say.
  void send_bytes(std::string_view bytes);

  // --- Waiting. Each returns false when the time ran out (or the program ended first). The time
  // only bounds a fault: a sound run gets there long before.
  // Until the program waits for a key, with every key taken and its output drained.
  bool wait_for_key_wait(std::chrono::milliseconds timeout = default_wait);
  // Until the condition holds while the program waits for a key (or once it has ended).
  bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = default_wait);
  // Row `row` holds `text` from column `column` on.
  bool wait_for_text(int row, int column, std::string_view text,
                     std::chrono::milliseconds timeout = default_wait);
  // Row `row`, trimmed, is exactly `text`.
  bool wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout = default_wait);
  bool wait_for_cursor(int row, int column, std::chrono::milliseconds timeout = default_wait);
  // Until the condition holds after a read, whatever the program does meanwhile: for what it
  // shows while it works without asking (it never waits for a key then).
  bool wait_while_working(const std::function<bool()>& condition,
                          std::chrono::milliseconds timeout = default_wait);

  // --- The process.
  void send_signal(int signal);
  // Closes the terminal's master end, as a closed terminal window does (the program gets a hangup).
  void close_terminal();
  // Waits for the program to end, reading its last output; the exit status, or 128 plus the
  // signal that ended it; nothing when it is still running after the timeout.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = default_wait);
  bool running();

 private:
  struct Emulator;
  void read_available(std::chrono::milliseconds timeout);
  bool waiting_for_key();
  void write_to_program(std::string_view bytes);
  void reap(bool block);
  void feed(const char* bytes, std::size_t length);
  ScreenSnapshot snapshot() const;

  int rows_ = 25;
  int columns_ = 80;
  std::unique_ptr<Emulator> emulator_;
  int master_ = -1;
  int child_ = -1;
  std::optional<int> exit_status_;
  std::string received_;
  std::size_t leave_matched_ = 0;  // bytes of the leave-alternate-screen sequence seen so far
  std::optional<ScreenSnapshot> before_leaving_;
};

// The terminfo string of a capability for xterm-256color ("rmcup", "cnorm"), "" when it has none.
std::string terminfo_string(const std::string& capability);

}  // namespace tests
