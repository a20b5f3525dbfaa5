#include "platform/std_streams.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host_io.h"
#include "platform/host_refusal.h"
#include "platform/stop_signals.h"

namespace platform {

bool stdin_is_tty() { return isatty(STDIN_FILENO) == 1; }

bool stdout_is_tty() { return isatty(STDOUT_FILENO) == 1; }

bool stderr_is_stdout() {
  struct stat out {
  }, error{};
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &error) != 0) return false;
  return out.st_dev == error.st_dev && out.st_ino == error.st_ino;
}

bool stdin_tty_echoes_lines() {
  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) != 0) return false;
  return (settings.c_lflag & ICANON) && (settings.c_lflag & ECHO);
}

Status write_stdout_checked(std::string_view bytes) {
  // A pipe that nobody reads must not hold a stop from outside up: each write waits for room or
  // the stop, and takes at most what a pipe with room for one write holds, so it never blocks.
  struct stat status {};
  bool pipe_like =
      ::fstat(STDOUT_FILENO, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
  while (!bytes.empty()) {
    if (pipe_like) {
      if (stop_signal() != 0) return Status(Refusal::stopped);
      pollfd waits[2] = {{STDOUT_FILENO, POLLOUT, 0}, {stop_signal_fd(), POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0 && errno != EINTR) return command_write_refused(errno);
      if (stop_signal() != 0) return Status(Refusal::stopped);
      if (waits[0].revents == 0) continue;
    }
    std::size_t count = pipe_like ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), count);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) return Status(Refusal::reader_gone, host_words(errno));
      return command_write_refused(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

bool write_stdout_bytes(std::string_view bytes) { return write_stdout_checked(bytes).ok(); }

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

std::optional<unsigned char> read_stdin_byte() {
  for (;;) {
    // A stop from outside ends the wait; the caller answers it. The stop handlers restart an
    // interrupted read, so a read from a pipe or a terminal that stays open would never see the
    // stop: wait for a byte or the stop, whichever comes first.
    if (stop_signal() != 0) return std::nullopt;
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

}  // namespace platform
