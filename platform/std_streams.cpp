#include "platform/std_streams.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "platform/stop_signals.h"

namespace platform {

bool stdin_is_tty() { return isatty(STDIN_FILENO) == 1; }

bool stdout_is_tty() { return isatty(STDOUT_FILENO) == 1; }

bool write_stdout_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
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
