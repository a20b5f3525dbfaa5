// The console's screen on a real terminal through ncursesw, and the terminal's keys.
#include "platform/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/host_io.h"
#include "platform/key_decoding.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {

// A terminfo string capability, "" when the terminal lacks it.
std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

// The key code ncurses gives for a key that has only an extended terminfo name. A terminal
// entry without it gets the xterm sequence, under a code that no other key uses.
int extended_key(const char* name, const char* xterm_sequence) {
  std::string sequence = capability(name);
  if (sequence.empty()) sequence = xterm_sequence;
  int code = key_defined(sequence.c_str());
  if (code > 0) return code;
  for (int candidate = KEY_MAX + 1; candidate < KEY_MAX + 4096; ++candidate) {
    char* bound = keybound(candidate, 0);
    if (bound != nullptr) {
      std::free(bound);
      continue;
    }
    if (define_key(sequence.c_str(), candidate) == OK) return candidate;
    break;
  }
  return -1;
}

// Line drawing and the PC's glyphs need a Unicode locale for the character type. When the
// environment names none, take C.UTF-8: the terminals a sysop works at today speak UTF-8.
void choose_character_locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The fewest rows that show the screen, through a view that follows the cursor.
constexpr int smallest_rows = screen_rows - 1;

// The screen's rows as lines for the terminal's normal screen, up to the last row that holds
// more than blanks, each without its trailing blanks and ended by `line_end`.
std::string screen_rows_text(const CellGrid& grid, std::string_view line_end) {
  int last = screen_rows;
  auto blank = [](const Cell& cell) { return cell.character == ' ' || cell.character == 0; };
  while (last > 0 && std::all_of(grid[last - 1].begin(), grid[last - 1].end(), blank)) --last;
  std::string text;
  for (int row = 0; row < last; ++row) {
    int end = screen_columns;
    while (end > 0 && blank(grid[row][end - 1])) --end;
    for (int column = 0; column < end; ++column) append_glyph_utf8(text, grid[row][column].character);
    text += line_end;
  }
  return text;
}

termios shell_settings;
bool have_shell_settings = false;

class NcursesTerminal;
NcursesTerminal* live_terminal = nullptr;
std::terminate_handler previous_terminate = nullptr;

class NcursesTerminal final : public Terminal {
 public:
  explicit NcursesTerminal(SCREEN* screen) : screen_(screen) {
    set_escdelay(25);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    meta(stdscr, TRUE);
    typeahead(-1);  // draw every change whole, even with keys waiting
    ctrl_left_ = extended_key("kLFT5", "\033[1;5D");
    ctrl_right_ = extended_key("kRIT5", "\033[1;5C");
    ctrl_end_ = extended_key("kEND5", "\033[1;5F");
    std::string ss = capability("Ss");
    if (!ss.empty()) {
      // Steady block for insert mode, steady underline for overwrite. Style 0 is the terminal's
      // own (its configured default); the entry's Se is a fixed style, a steady block on xterm.
      block_shape_ = tiparm(ss.c_str(), 2);
      underline_shape_ = tiparm(ss.c_str(), 4);
      shape_reset_ = tiparm(ss.c_str(), 0);
    }
    cursor_normal_ = capability("cnorm");
    crash_reset_ = shape_reset_ + capability("sgr0") + cursor_normal_ + capability("rmcup");
    set_crash_reset(crash_reset_);
    check_size();
  }

  ~NcursesTerminal() override {
    restore();
    if (live_terminal == this) live_terminal = nullptr;
    delscreen(screen_);
  }

  void show(const CellGrid& grid, int cursor_row, int cursor_column, CursorShape shape) override {
    wanted_ = grid;
    cursor_row_ = std::clamp(cursor_row, 1, screen_rows);
    // Column 81 is the deferred wrap: the cursor is seen on column 80.
    cursor_column_ = std::clamp(cursor_column, 1, screen_columns);
    shape_ = shape;
    have_grid_ = true;
    if (!active_) {
      active_ = true;
      set_crash_reset(crash_reset_);
    }
    draw();
  }

  Key read_key() override {
    for (;;) {
      if (auto key = next_key(-1)) return *key;
    }
  }

  std::optional<Key> read_key_within(int timeout_ms) override { return next_key(std::max(timeout_ms, 0)); }

  void discard_typeahead() override {
    if (active_) flushinp();
    tcflush(STDIN_FILENO, TCIFLUSH);
  }

  void beep() override {
    if (active_) {
      ::beep();
    } else {
      write_all(STDOUT_FILENO, "\a");
    }
  }

  void restore() override {
    if (!active_) return;
    give_back();
  }

  void restore_leaving_screen() override {
    if (!active_) return;
    give_back();
    // The shell's own settings are back: a line feed alone ends a line when they add the return.
    bool adds_return =
        have_shell_settings && (shell_settings.c_oflag & OPOST) && (shell_settings.c_oflag & ONLCR);
    if (have_grid_) write_all(STDOUT_FILENO, screen_rows_text(wanted_, adds_return ? "\n" : "\r\n"));
  }

 private:
  void give_back() {
    active_ = false;
    if (sent_shape_ && !shape_reset_.empty()) write_all(STDOUT_FILENO, shape_reset_);
    sent_shape_.reset();
    endwin();
    // ncurses sends the normal cursor only when it changed it; the shell must get it visible.
    write_all(STDOUT_FILENO, cursor_normal_);
    if (have_shell_settings) tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_settings);
    set_crash_reset("");
  }

  // The first row of the screen (from 0) on the terminal's top row. A terminal of 24 rows shows
  // rows 2 to 25 while the cursor is on row 25 and rows 1 to 24 otherwise: the cursor is always in
  // view, and row 25, outside the scrolling area, is the one that is almost always blank.
  int view_top() const { return view_rows_ < screen_rows && cursor_row_ == screen_rows ? 1 : 0; }

  // Sends what differs between the grid shown last and the wanted one.
  void draw() {
    if (too_small_) return;
    int top = view_top();
    if (top != drawn_top_) {
      drawn_valid_ = false;  // every terminal row now shows another screen row
      drawn_top_ = top;
    }
    for (int row = top; row < top + view_rows_; ++row) {
      for (int column = 0; column < screen_columns; ++column) {
        const Cell& cell = wanted_[row][column];
        if (drawn_valid_ && drawn_[row][column] == cell) continue;
        // Every cell of the programs has attribute 7, light grey on black: the terminal's own colours.
        wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.character)), 0};
        cchar_t drawn;
        setcchar(&drawn, text, A_NORMAL, 0, nullptr);
        mvadd_wch(row - top, column, &drawn);  // the bottom right cell reports ERR but is drawn
      }
    }
    drawn_ = wanted_;
    drawn_valid_ = true;
    move(cursor_row_ - 1 - top, cursor_column_ - 1);
    refresh();
    show_shape();
  }

  void show_shape() {
    if (sent_shape_ == shape_) return;
    sent_shape_ = shape_;
    if (!block_shape_.empty()) {
      // After refresh ncurses has written all it had, so these bytes follow in order.
      write_all(STDOUT_FILENO, shape_ == CursorShape::block ? block_shape_ : underline_shape_);
    } else {
      curs_set(shape_ == CursorShape::block ? 2 : 1);
    }
  }

  // A terminal of fewer than 24 rows or 80 columns cannot show the screen: say so on it until it
  // is made larger. One of 24 rows shows it through a view of 24 rows.
  void check_size() {
    bool small = LINES < smallest_rows || COLS < screen_columns;
    int view_rows = std::min(LINES, screen_rows);
    if (!small && view_rows != view_rows_) {
      view_rows_ = view_rows;
      clearok(stdscr, TRUE);
      erase();
      drawn_valid_ = false;
      if (have_grid_ && !too_small_) draw();
    }
    if (small) {
      too_small_ = true;
      erase();
      const std::string message[] = {
          "This program needs a terminal",
          "of at least " + std::to_string(screen_columns) + " columns and " + std::to_string(smallest_rows) +
              " rows;",
          "this one has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) + " rows.",
          "Please make it larger."};
      int row = 0;
      for (const auto& line : message) mvaddnstr(row++, 0, line.c_str(), COLS);
      refresh();
      return;
    }
    if (too_small_) {
      too_small_ = false;
      clearok(stdscr, TRUE);
      erase();
      drawn_valid_ = false;
      if (have_grid_) draw();
    }
  }

  // One key, or nothing when timeout_ms (not -1) passed first.
  std::optional<Key> next_key(int timeout_ms) {
    RawWhileGivenBack raw_input(!active_);
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      if (int signal = stop_signal()) return Key{KeyKind::stop, 0, signal};
      if (auto key = take_key()) {
        if (too_small_ && key->kind != KeyKind::break_key && key->kind != KeyKind::stop) continue;
        return key;
      }
      int wait = -1;
      if (timeout_ms >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return std::nullopt;
        wait = static_cast<int>(left);
      }
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
      int ready = poll(fds, 2, wait);
      if (ready < 0 && errno != EINTR) return Key{KeyKind::stop, 0, SIGHUP};
      // A terminal that hung up without a signal ends the wait as a hangup would.
      if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) {
        return Key{KeyKind::stop, 0, SIGHUP};
      }
    }
  }

  // A key that has arrived, without waiting for more than the rest of an escape sequence.
  std::optional<Key> take_key() {
    if (!active_) return take_byte();
    wtimeout(stdscr, 0);
    wint_t ch = 0;
    int got = wget_wch(stdscr, &ch);
    if (got == ERR) return std::nullopt;
    if (got == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        check_size();
        return std::nullopt;
      }
      return key_from_code(static_cast<int>(ch));
    }
    if (ch == 27 && starts_unknown_sequence()) return Key{KeyKind::other, 0, 0};
    return key_from_character(static_cast<char32_t>(ch));
  }

  // After an Esc that ncurses matched to no key of the terminal entry: a control sequence (CSI,
  // "Esc [", or SS3, "Esc O") is one the entry does not know, taken whole and without a meaning
  // here. Anything else is the Esc key itself, and what follows it (a paste, keys batched over a
  // slow link) is typed text that stays to be read.
  bool starts_unknown_sequence() {
    wint_t next = 0;
    int got = wget_wch(stdscr, &next);
    if (got == ERR) return false;
    if (got == KEY_CODE_YES) {
      ungetch(static_cast<int>(next));  // a key of the entry after the Esc key
      return false;
    }
    if (next != '[' && next != 'O') {
      unget_wch(next);
      return false;
    }
    if (next == 'O') {
      wget_wch(stdscr, &next);  // SS3 carries one character
      return true;
    }
    // CSI: parameter and intermediate bytes up to one final byte from @ to ~.
    while (wget_wch(stdscr, &next) == OK && !(next >= 0x40 && next <= 0x7e)) {
    }
    return true;
  }

  // While the terminal is given back (after restore) a key is one byte read as it comes.
  std::optional<Key> take_byte() {
    unsigned char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 1) return std::nullopt;
    return key_from_character(byte);
  }

  // The shell's settings take a key only at the end of a line; for a wait after restore the
  // terminal reads byte by byte, without echo, and goes back to the shell's settings after.
  class RawWhileGivenBack {
   public:
    explicit RawWhileGivenBack(bool given_back) {
      if (!given_back || tcgetattr(STDIN_FILENO, &settings_) != 0) return;
      termios raw_settings = settings_;
      cfmakeraw(&raw_settings);
      raw_settings.c_oflag = settings_.c_oflag;
      raw_settings.c_cc[VMIN] = 0;
      raw_settings.c_cc[VTIME] = 0;
      changed_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings) == 0;
    }
    ~RawWhileGivenBack() {
      if (changed_) tcsetattr(STDIN_FILENO, TCSANOW, &settings_);
    }
    RawWhileGivenBack(const RawWhileGivenBack&) = delete;
    RawWhileGivenBack& operator=(const RawWhileGivenBack&) = delete;

   private:
    termios settings_{};
    bool changed_ = false;
  };

  Key key_from_code(int code) const {
    if (code == ctrl_left_) return Key{KeyKind::ctrl_left, 0, 0};
    if (code == ctrl_right_) return Key{KeyKind::ctrl_right, 0, 0};
    if (code == ctrl_end_) return Key{KeyKind::ctrl_end, 0, 0};
    if (code >= KEY_F(1) && code <= KEY_F(12)) return Key{KeyKind::function, 0, 0};
    switch (code) {
      case KEY_ENTER: return Key{KeyKind::enter, 0, 0};
      case KEY_BACKSPACE: return Key{KeyKind::backspace, 0, 0};
      case KEY_DC: return Key{KeyKind::del, 0, 0};
      case KEY_IC: return Key{KeyKind::ins, 0, 0};
      case KEY_HOME: return Key{KeyKind::home, 0, 0};
      case KEY_END: return Key{KeyKind::end, 0, 0};
      case KEY_LEFT: return Key{KeyKind::left, 0, 0};
      case KEY_RIGHT: return Key{KeyKind::right, 0, 0};
      default: return Key{KeyKind::other, 0, 0};
    }
  }

  SCREEN* screen_;
  bool active_ = true;
  bool too_small_ = false;
  CellGrid wanted_{};
  CellGrid drawn_{};
  bool drawn_valid_ = false;
  int drawn_top_ = 0;
  int view_rows_ = screen_rows;
  bool have_grid_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  CursorShape shape_ = CursorShape::underline;
  std::optional<CursorShape> sent_shape_;
  std::string block_shape_, underline_shape_, shape_reset_, cursor_normal_, crash_reset_;
  int ctrl_left_ = -1, ctrl_right_ = -1, ctrl_end_ = -1;
};

void restore_at_exit() {
  if (live_terminal != nullptr) live_terminal->restore();
}

[[noreturn]] void restore_then_terminate() {
  restore_at_exit();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

}  // namespace

std::unique_ptr<Terminal> open_terminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  // Our handlers first: ncurses then leaves SIGINT and SIGTERM to us.
  install_stop_signals();
  have_shell_settings = tcgetattr(STDIN_FILENO, &shell_settings) == 0;
  set_crash_terminal(STDIN_FILENO);
  choose_character_locale();
  // The size is the terminal's own (its window size), which then overrides LINES and COLUMNS:
  // values left in the environment by an earlier window would lock the screen to a size it no
  // longer has.
  use_tioctl(TRUE);
  // A terminal type without an entry, or one that cannot place the cursor (dumb), cannot show the
  // screen: the byte stream then.
  int entry_status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &entry_status) != OK) return nullptr;
  bool places_cursor = !capability("cup").empty();
  del_curterm(cur_term);
  if (!places_cursor) return nullptr;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return nullptr;
  set_term(screen);
  auto terminal = std::make_unique<NcursesTerminal>(screen);
  live_terminal = terminal.get();
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit(restore_at_exit);
    previous_terminate = std::set_terminate(restore_then_terminate);
  }
  return terminal;
}

}  // namespace platform
