#include "platform/any_key.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/stop_signals.h"

namespace platform {

namespace {

// Waits until standard input is readable; false on a stop, a timeout or an error.
bool input_ready(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
  for (;;) {
    if (stop_signal() != 0) return false;
    int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    return (fds[0].revents & POLLIN) != 0 && stop_signal() == 0;
  }
}

}  // namespace

void pause_for(int ms) {
  timespec rest{ms / 1000, (ms % 1000) * 1000000L};
  // A stop ends the pause early; the wait that follows sees it.
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR && stop_signal() == 0) {
  }
}

void wait_for_any_key(int pause_ms) {
  termios before{};
  if (::tcgetattr(STDIN_FILENO, &before) != 0) return;
  termios raw = before;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  pause_for(pause_ms);
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  if (input_ready(-1)) {
    char key;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR && stop_signal() == 0) {
    }
    // An arrow or function key sends several bytes: they belong to the same key.
    while (input_ready(50)) ::tcflush(STDIN_FILENO, TCIFLUSH);
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
}

}  // namespace platform
