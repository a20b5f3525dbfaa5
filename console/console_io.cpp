#include "console/console_io.h"

#include <algorithm>

#include "console/environment.h"

namespace console {

namespace {

struct ConsoleState {
  bool started = false;
  bool stdin_terminal = false;
  platform::Terminal* terminal = nullptr;
  bool given_back = false;
  bool stream_terminal = false;
  bool replies_echoed = false;
  Screen screen;
  int stdout_column = 0;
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
  s.stdin_terminal = environment().stdin_is_terminal();
  s.terminal = environment().terminal();
  s.stream_terminal = s.terminal == nullptr && environment().stdout_is_terminal();
  s.replies_echoed = s.stream_terminal && s.stdin_terminal && environment().stdin_echoes_lines();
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

// Leaves gathering and gathered alone: a GatheredOutput still alive will count down in its
// destructor, and a zeroed count would fall below 0.
void reset_console() {
  ConsoleState& s = state();
  s.started = false;
  s.stdin_terminal = false;
  s.terminal = nullptr;
  s.given_back = false;
  s.stream_terminal = false;
  s.replies_echoed = false;
  s.screen.clear();
  s.stdout_column = 0;
}

bool stdin_is_terminal() { return state().stdin_terminal; }

bool stdout_is_terminal() { return state().terminal != nullptr; }

bool stdout_is_stream_terminal() { return state().stream_terminal; }

bool terminal_echoes_replies() { return state().replies_echoed; }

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

// A standard output that refuses bytes has nowhere left to report it: they are lost.
void write_stdout(std::string_view bytes) {
  if (!bytes.empty()) environment().write_stdout(bytes);
}

int& stdout_print_column() { return state().stdout_column; }

std::optional<unsigned char> read_stdin_byte() { return environment().read_stdin_byte(); }

}  // namespace console
