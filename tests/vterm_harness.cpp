/*
 * Runs a program on a pseudo-terminal whose master side feeds a libvterm emulator, so a test can
 * press keys and read the screen as a user would. Output goes from read_available through feed
 * into the emulator; keys and query answers come back out of the emulator through
 * write_to_program. Nothing runs in the background: the screen, the bell count and the received
 * bytes change only while one of these methods reads, so tests go through the wait methods before
 * looking. Most waits judge the screen only once the program sleeps for a key or has ended. Rows
 * and columns count from 1 outside and from 0 inside libvterm.
 */
#include "tests/vterm_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tests/key_wait.h"

namespace tests {

namespace {

// The lead byte carries the length and the top bits, and each further byte carries six bits:
// U+00E9 becomes C3 A9, and U+2591 becomes E2 96 91.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes UTF-8 leniently: a byte that starts no valid sequence stands for itself.
std::vector<char32_t> decode_utf8(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = text[i];
    // The number of bytes that follow the lead byte. ASCII and stray continuation bytes give 0 and
    // are taken as they are, as is a lead byte whose sequence would run past the end of the text.
    std::size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra >= text.size()) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for a two-byte sequence, 0x0F for
    // three, 0x07 for four.
    char32_t c = b & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

std::string string_of_errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// Owns the libvterm instance and keeps the state that libvterm only reports through callbacks:
// cursor visibility and shape, the alternate screen and the bells. The callbacks get this object
// as their user pointer, so it must stay at one address, which is why copying is deleted.
struct TerminalRun::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermScreenCallbacks callbacks{};
  TerminalRun* owner = nullptr;
  bool cursor_visible = true;
  bool cursor_block = true;
  bool alternate_screen = false;
  int bells = 0;

  static int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: self->cursor_visible = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: self->cursor_block = value->number == VTERM_PROP_CURSORSHAPE_BLOCK; break;
      case VTERM_PROP_ALTSCREEN: self->alternate_screen = value->boolean != 0; break;
      default: break;
    }
    return 1;
  }
  static int on_bell(void* user) {
    ++static_cast<Emulator*>(user)->bells;
    return 1;
  }
  // Query answers and typed keys both come out here, and go to the program.
  static void on_output(const char* bytes, std::size_t length, void* user) {
    static_cast<Emulator*>(user)->owner->write_to_program(std::string_view(bytes, length));
  }

  Emulator(TerminalRun* run, int rows, int columns) : owner(run) {
    vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, &Emulator::on_output, this);
    screen = vterm_obtain_screen(vt);
    callbacks.settermprop = &Emulator::on_settermprop;
    callbacks.bell = &Emulator::on_bell;
    // libvterm keeps the pointer to the callback table instead of copying it, so the table is a
    // member that lives as long as the terminal. It is registered before the reset so that
    // properties the reset reports are caught too.
    vterm_screen_set_callbacks(screen, &callbacks, this);
    // Without this libvterm keeps no alternate buffer and ignores a program's request to switch to
    // it.
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  // Frees the screen and the state along with the terminal, as both belong to it.
  ~Emulator() { vterm_free(vt); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
};

TerminalRun::TerminalRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const std::filesystem::path& working_directory, const TerminalSetup& setup)
    : rows_(setup.rows),
      columns_(setup.columns),
      emulator_(std::make_unique<Emulator>(this, rows_, columns_)) {
  // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> argument_texts{program.string()};
  argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
  std::map<std::string, std::string> env = environment;
  // An unset term means the program runs with no TERM at all, even if the given environment holds
  // one.
  if (setup.term) {
    env["TERM"] = *setup.term;
  } else {
    env.erase("TERM");
  }
  // The emulator decodes UTF-8, so the program needs a UTF-8 locale unless the test chose one
  // itself.
  if (!env.count("LANG") && !env.count("LC_ALL")) env["LANG"] = "C.UTF-8";
  std::vector<std::string> env_texts;
  for (const auto& [name, value] : env) env_texts.push_back(name + "=" + value);
  // These arrays point into the strings above, which must not be changed or resized from here
  // until execve.
  std::vector<char*> argv, envp;
  for (auto& a : argument_texts) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_texts) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string directory = working_directory.string();
  std::string input = setup.input.string();
  std::string output = setup.output.string();

  // Handed to forkpty so that the size is already set when the program first asks for it.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error(string_of_errno("forkpty"));
  if (pid == 0) {
    // Failures in the child leave through _exit, which skips the exit handlers and stdio buffers
    // copied from the test process. Status 126 means the setup failed, 127 that the program could
    // not be started.
    if (chdir(directory.c_str()) != 0) _exit(126);
    // With TOSTOP a background process that writes to the terminal is stopped by SIGTTOU. Standard
    // error is used to reach the terminal because it is the one stream not redirected below.
    if (setup.tostop) {
      termios settings{};
      tcgetattr(STDERR_FILENO, &settings);
      settings.c_lflag |= TOSTOP;
      tcsetattr(STDERR_FILENO, TCSANOW, &settings);
    }
    if (!input.empty()) {
      int in = open(input.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(126);
      close(in);
    }
    if (!output.empty()) {
      int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
      close(out);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  child_ = pid;
  // Non-blocking, so that reading can drain until EAGAIN and a full input queue shows up in
  // write_to_program instead of hanging the test.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Programs started later must not inherit the master: a copy held by one of them would keep the
  // terminal open after close_terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

TerminalRun::~TerminalRun() {
  // A child still running is killed and waited for, so no process or zombie outlives the test.
  if (child_ > 0 && !exit_status_) {
    kill(child_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
}

void TerminalRun::write_to_program(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // The program does not read fast enough: take in its output meanwhile, so neither blocks.
      read_available(10ms);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the program is gone; what it did not read is lost, as on a real terminal
    }
  }
}

void TerminalRun::read_available(std::chrono::milliseconds timeout) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  // The timeout covers only the wait for the first bytes; after that the loop takes whatever is
  // there without waiting again.
  int ready = poll(&p, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      received_.append(buffer, static_cast<std::size_t>(n));
      feed(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: all read for now; EIO or 0: the program's side is closed
  }
}

// Feeds the emulator, taking a snapshot right before each switch back from the alternate
// screen: the emulator acts on the sequence only at its last byte, so everything before that
// byte is fed first, even when the sequence is split across reads.
void TerminalRun::feed(const char* bytes, std::size_t length) {
  // The match count is kept in a member between calls, so a sequence cut after "\x1b[?10" in one
  // read is completed by the next.
  static constexpr std::string_view leave = "\x1b[?1049l";
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (bytes[i] == leave[leave_matched_]) {
      ++leave_matched_;
    } else {
      // Escape occurs only at the start of the sequence, so after a mismatch the one possible new
      // match is this byte itself.
      leave_matched_ = bytes[i] == leave[0] ? 1 : 0;
    }
    if (leave_matched_ == leave.size()) {
      // Feeds everything up to but not including the final "l", which stays at the front of the
      // next piece. The snapshot therefore still sees the alternate screen.
      vterm_input_write(emulator_->vt, bytes + start, i - start);
      before_leaving_ = snapshot();
      start = i;
      leave_matched_ = 0;
    }
  }
  vterm_input_write(emulator_->vt, bytes + start, length - start);
}

ScreenSnapshot TerminalRun::snapshot() const {
  ScreenSnapshot shot;
  // Screen row 1 lands at index 0, so row 12 is rows[11].
  for (int row = 1; row <= rows_; ++row) shot.rows.push_back(row_trimmed(row));
  shot.cursor_row = cursor_row();
  shot.cursor_column = cursor_column();
  return shot;
}

const std::optional<ScreenSnapshot>& TerminalRun::before_leaving_alternate_screen() const {
  return before_leaving_;
}

void TerminalRun::reap(bool block) {
  // Once the status is known the child has been collected and its number may be reused, so it must
  // not be waited for again.
  if (child_ <= 0 || exit_status_) return;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(child_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != child_) return;
  // Uses the shell's convention for a death by signal: SIGTERM, which is 15, gives 143.
  if (WIFEXITED(status))
    exit_status_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    exit_status_ = 128 + WTERMSIG(status);
}

bool TerminalRun::running() {
  reap(false);
  return child_ > 0 && !exit_status_;
}

// The program and its processes all sleep where only a key (or a child's end, or a signal) wakes
// them, no key is left untaken, and everything they wrote is read; and nothing of it ran while
// that was checked.
bool TerminalRun::waiting_for_key() {
  if (!running()) return false;
  // The baseline for the comparison at the end: a process that woke up during the reads below
  // makes the answer false, even if it sleeps again by then.
  TreeSample before = sample_tree(child_);
  if (!before.all_waiting) return false;
  // A read that finds nothing first takes in what the kernel still holds for the master.
  read_available(0ms);
  // Keys (and the emulator's answers to queries just read) still to be taken, or output still to
  // be relayed from an inner pseudo-terminal.
  if (terminal_bytes_pending(before.processes)) return false;
  read_available(0ms);  // the echo of keys taken just now
  return sample_tree(child_).marks == before.marks;
}

bool TerminalRun::wait_for_key_wait(std::chrono::milliseconds timeout) {
  // The condition is trivially true, so this waits just for the program to settle, or to end.
  return wait_until([] { return true; }, timeout);
}

bool TerminalRun::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // How long to wait for output before looking at the processes again: short at first, longer
  // while the program works without writing.
  auto pause = 1ms;
  for (;;) {
    // The condition is tested only on a settled screen, so a half-drawn one can neither pass nor
    // fail it. If it is false the loop goes on until the deadline, as a timer or a child may still
    // change the screen.
    if (waiting_for_key()) {
      if (condition()) return true;
    } else if (!running()) {
      // An ended program draws nothing more, so its last output is read and the condition decides
      // at once.
      read_available(0ms);
      return condition();
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    std::size_t seen = received_.size();
    read_available(std::min(left, pause));
    // Without output the pause grows through 1, 2, 4, 8 and 16 to 20 ms; any output sets it back
    // to 1 ms.
    pause = received_.size() != seen ? 1ms : std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

bool TerminalRun::wait_while_working(const std::function<bool()>& condition,
                                     std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Unlike wait_until, this tests the condition while the program is busy, for one that never
    // settles on a key. The screen may be half drawn, so the condition should look for something
    // that stays.
    read_available(0ms);
    if (condition()) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline || !running()) return false;
    read_available(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now), 20ms));
  }
}

bool TerminalRun::wait_for_text(int row, int column, std::string_view text,
                                std::chrono::milliseconds timeout) {
  std::vector<char32_t> wanted = decode_utf8(text);
  return wait_until(
      [&] {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
          int c = column + static_cast<int>(i);
          // The edge is checked here because cell gives a blank outside the screen, which would
          // let trailing blanks in the text match past the last column.
          if (c > columns_ || cell(row, c) != wanted[i]) return false;
        }
        return true;
      },
      timeout);
}

bool TerminalRun::wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&] { return row_trimmed(row) == text; }, timeout);
}

bool TerminalRun::wait_for_cursor(int row, int column, std::chrono::milliseconds timeout) {
  return wait_until([&] { return cursor_row() == row && cursor_column() == column; }, timeout);
}

char32_t TerminalRun::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return U' ';
  VTermScreenCell c{};
  vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &c);
  // libvterm marks a cell never written with 0; it reads as a blank. Of a character with combining
  // marks only the base is returned.
  return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
}

std::string TerminalRun::row_text(int row) const {
  std::string out;
  for (int column = 1; column <= columns_; ++column) append_utf8(out, cell(row, column));
  return out;
}

std::string TerminalRun::row_trimmed(int row) const {
  std::string out = row_text(row);
  // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

int TerminalRun::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return pos.row + 1;
}

int TerminalRun::cursor_column() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return pos.col + 1;
}

bool TerminalRun::cursor_visible() const { return emulator_->cursor_visible; }
bool TerminalRun::cursor_block() const { return emulator_->cursor_block; }
bool TerminalRun::alternate_screen() const { return emulator_->alternate_screen; }
int TerminalRun::bells() const { return emulator_->bells; }
void TerminalRun::forget_bells() { emulator_->bells = 0; }
const std::string& TerminalRun::received() const { return received_; }

std::string TerminalRun::screen_text() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    out += label + row_trimmed(row) + "\n";
  }
  out +=
      "cursor at row " + std::to_string(cursor_row()) + ", column " + std::to_string(cursor_column()) + "\n";
  return out;
}

void TerminalRun::type(std::string_view utf8) {
  // Typed text goes through the emulator, which encodes each character and hands the bytes to
  // on_output.
  for (char32_t c : decode_utf8(utf8)) vterm_keyboard_unichar(emulator_->vt, c, VTERM_MOD_NONE);
}

void TerminalRun::press(TerminalKey key, Modifier modifiers) {
  VTermKey k = VTERM_KEY_NONE;
  switch (key) {
    case TerminalKey::enter: k = VTERM_KEY_ENTER; break;
    case TerminalKey::tab: k = VTERM_KEY_TAB; break;
    case TerminalKey::backspace: k = VTERM_KEY_BACKSPACE; break;
    case TerminalKey::escape: k = VTERM_KEY_ESCAPE; break;
    case TerminalKey::up: k = VTERM_KEY_UP; break;
    case TerminalKey::down: k = VTERM_KEY_DOWN; break;
    case TerminalKey::left: k = VTERM_KEY_LEFT; break;
    case TerminalKey::right: k = VTERM_KEY_RIGHT; break;
    case TerminalKey::insert: k = VTERM_KEY_INS; break;
    case TerminalKey::del: k = VTERM_KEY_DEL; break;
    case TerminalKey::home: k = VTERM_KEY_HOME; break;
    case TerminalKey::end: k = VTERM_KEY_END; break;
    case TerminalKey::page_up: k = VTERM_KEY_PAGEUP; break;
    case TerminalKey::page_down: k = VTERM_KEY_PAGEDOWN; break;
  }
  // The emulator picks the bytes, so they follow the keypad and cursor-key modes the program has
  // set. The modifier is cast as it is, so Modifier must use libvterm's bit values.
  vterm_keyboard_key(emulator_->vt, k, static_cast<VTermModifier>(modifiers));
}

void TerminalRun::press_function(int number, Modifier modifiers) {
  vterm_keyboard_key(emulator_->vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)),
                     static_cast<VTermModifier>(modifiers));
}

void TerminalRun::press_ctrl(char letter) {
  // Control keeps the low five bits of the letter: 'c' (0x63) gives 3 and 't' (0x74) gives 0x14.
  // The byte skips the emulator's key encoding.
  char byte = static_cast<char>(letter & 0x1F);
  write_to_program(std::string_view(&byte, 1));
}

void TerminalRun::send_bytes(std::string_view bytes) { write_to_program(bytes); }

void TerminalRun::send_signal(int signal) {
  // Reaches the program alone, not its children, and nothing once its exit has been collected.
  if (child_ > 0 && !exit_status_) kill(child_, signal);
}

void TerminalRun::close_terminal() {
  read_available(0ms);
  if (master_ >= 0) close(master_);
  // Closing the master hangs up the terminal. From here on -1 turns reads and writes into no-ops,
  // while the screen stays as last drawn.
  master_ = -1;
}

std::optional<int> TerminalRun::wait_for_exit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running() && std::chrono::steady_clock::now() < deadline) {
    if (master_ >= 0) {
      // Output must be taken in during the wait, or a program writing to a full terminal buffer
      // would never get to its end.
      read_available(20ms);
    } else {
      // With the terminal closed read_available returns at once, so this sleep keeps the loop from
      // spinning.
      usleep(10000);
    }
  }
  // What the program wrote last is still in the pty's buffer after it ended.
  read_available(0ms);
  // Empty if the program was still running at the deadline.
  return exit_status_;
}

}  // namespace tests
