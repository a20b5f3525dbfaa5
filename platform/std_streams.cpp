#include "platform/std_streams.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/host_io.h"
#include "platform/stop_signals.h"

namespace platform {

bool stdin_is_tty() { return isatty(STDIN_FILENO) == 1; }

bool stdout_is_tty() { return isatty(STDOUT_FILENO) == 1; }

bool stdin_tty_echoes_lines() {
  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) != 0) return false;
  return (settings.c_lflag & ICANON) && (settings.c_lflag & ECHO);
}

bool stdout_is_pipe_like() {
  struct stat status {};
  return ::fstat(STDOUT_FILENO, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

bool write_stdout_bytes(std::string_view bytes) { return write_stdout_bytes(bytes, stdout_is_pipe_like()); }

bool write_stdout_bytes(std::string_view bytes, bool pipe_like) {
  // A pipe that nobody reads must not hold a stop from outside up: each write waits for room or
  // the stop, and takes at most what a pipe with room for one write holds, so it never blocks.
  while (!bytes.empty()) {
    if (pipe_like) {
      if (stop_signal() != 0) return false;
      pollfd waits[2] = {{STDOUT_FILENO, POLLOUT, 0}, {stop_signal_fd(), POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0 && errno != EINTR) return false;
      if (stop_signal() != 0) return false;
      if (waits[0].revents == 0) continue;
    }
    std::size_t count = pipe_like ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool write_stderr_bytes(std::string_view bytes) { return write_all(STDERR_FILENO, bytes).error == 0; }

std::optional<SwappedStdout> SwappedStdout::onto(int fd) {
  UniqueFd saved(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
  if (!saved || ::dup2(fd, STDOUT_FILENO) < 0) return std::nullopt;
  return SwappedStdout(std::move(saved));
}

void SwappedStdout::restore() {
  if (!saved_) return;
  ::dup2(saved_.get(), STDOUT_FILENO);
  saved_.reset();
}

namespace {

// What standard input is for the reply being read: unknown until its first byte.
enum class ReplyInput { none, unknown, file, other };
int replies_open = 0;
ReplyInput reply_input = ReplyInput::none;

// An ordinary file on standard input is read a block at a time: `read_ahead` holds the bytes past
// the last one taken, which the file's offset has passed. They are given back when the process
// ends (no program that it starts reads this input).
std::string read_ahead;
std::size_t taken_ahead = 0;

bool bytes_read_ahead() { return taken_ahead < read_ahead.size(); }

// True when a read of standard input cannot wait: an ordinary file, inside one reply.
bool input_never_waits() {
  if (bytes_read_ahead()) return true;
  if (reply_input == ReplyInput::unknown) {
    struct stat status {};
    reply_input =
        ::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) ? ReplyInput::file : ReplyInput::other;
  }
  return reply_input == ReplyInput::file;
}

// The next block of the file on standard input; false at its end or on an error.
bool read_ahead_block() {
  static bool given_back_at_exit = false;
  if (!given_back_at_exit) {
    given_back_at_exit = true;
    std::atexit(give_back_unread_stdin);
  }
  constexpr std::size_t block = 4096;
  read_ahead.resize(block);
  taken_ahead = 0;
  ssize_t got;
  do got = ::read(STDIN_FILENO, read_ahead.data(), block);
  while (got < 0 && errno == EINTR && stop_signal() == 0);
  read_ahead.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return got > 0;
}

}  // namespace

ReadingOneReply::ReadingOneReply() {
  if (replies_open++ == 0) reply_input = ReplyInput::unknown;
}

ReadingOneReply::~ReadingOneReply() {
  if (--replies_open == 0) reply_input = ReplyInput::none;
}

std::optional<unsigned char> read_stdin_byte() {
  for (;;) {
    // A stop from outside ends the wait; the caller answers it. The stop handlers restart an
    // interrupted read, so a read from a pipe or a terminal that stays open would never see the
    // stop: wait for a byte or the stop, whichever comes first.
    if (stop_signal() != 0) return std::nullopt;
    if (input_never_waits()) {
      if (!bytes_read_ahead() && !read_ahead_block()) return std::nullopt;
      return static_cast<unsigned char>(read_ahead[taken_ahead++]);
    }
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno == EINTR) continue;
    if (stop_signal() != 0) return std::nullopt;
    unsigned char byte = 0;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

void give_back_unread_stdin() {
  if (bytes_read_ahead())
    ::lseek(STDIN_FILENO, -static_cast<off_t>(read_ahead.size() - taken_ahead), SEEK_CUR);
  read_ahead.clear();
  taken_ahead = 0;
}

}  // namespace platform
