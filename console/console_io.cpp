#include "console/console_io.h"

#include <algorithm>
#include <utility>

#include "platform/std_streams.h"

namespace console {

namespace {

struct ConsoleState {
  bool started = false;
  bool stdin_terminal = false;
  std::unique_ptr<platform::Terminal> owned_terminal;
  platform::Terminal* terminal = nullptr;
  bool given_back = false;
  Screen screen;
  int stdout_column = 0;
  std::function<void(std::string_view)> write_stdout;
  std::function<std::optional<unsigned char>()> read_stdin_byte;
};

ConsoleState& state() {
  static ConsoleState s;
  return s;
}

}  // namespace

void start_console() {
  ConsoleState& s = state();
  if (s.started) return;
  s.started = true;
  s.stdin_terminal = platform::stdin_is_tty();
  if (platform::stdout_is_tty()) {
    s.owned_terminal = platform::open_terminal();
    s.terminal = s.owned_terminal.get();
  }
  // A standard output that refuses bytes has nowhere left to report it: they are lost.
  s.write_stdout = [](std::string_view bytes) { platform::write_stdout_bytes(bytes); };
  s.read_stdin_byte = [] { return platform::read_stdin_byte(); };
}

void stop_console() {
  ConsoleState& s = state();
  if (s.terminal) s.terminal->restore();
  s.given_back = true;
}

void stop_console_leaving_screen() {
  ConsoleState& s = state();
  if (s.terminal && !s.given_back) s.terminal->restore_leaving_screen();
  s.given_back = true;
}

bool screen_on_terminal() {
  ConsoleState& s = state();
  return s.terminal != nullptr && !s.given_back;
}

bool stdin_is_terminal() { return state().stdin_terminal; }

bool stdout_is_terminal() { return state().terminal != nullptr; }

Screen& screen() { return state().screen; }

platform::Terminal* terminal() { return state().terminal; }

void show_screen(platform::CursorShape shape) {
  ConsoleState& s = state();
  if (!s.terminal || s.given_back) return;
  // Column 81 (the deferred wrap) shows the cursor on column 80.
  s.terminal->show(s.screen.grid(), s.screen.row(), std::min(s.screen.column(), width), shape);
}

void beep() {
  if (platform::Terminal* t = state().terminal) t->beep();
}

void write_stdout(std::string_view bytes) {
  ConsoleState& s = state();
  if (s.write_stdout) {
    s.write_stdout(bytes);
  } else {
    platform::write_stdout_bytes(bytes);
  }
}

int& stdout_print_column() { return state().stdout_column; }

std::optional<unsigned char> read_stdin_byte() {
  ConsoleState& s = state();
  return s.read_stdin_byte ? s.read_stdin_byte() : platform::read_stdin_byte();
}

void set_console_for_tests(ConsoleFakes fakes) {
  ConsoleState& s = state();
  s.started = true;
  s.owned_terminal.reset();
  s.terminal = fakes.terminal;
  s.given_back = false;
  s.stdin_terminal = fakes.stdin_is_terminal;
  s.write_stdout = std::move(fakes.write_stdout);
  s.read_stdin_byte = std::move(fakes.read_stdin_byte);
  s.screen.clear();
  s.stdout_column = 0;
}

}  // namespace console
