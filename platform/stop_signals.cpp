#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/host_io.h"

namespace platform {

namespace {

volatile sig_atomic_t stop_number = 0;
int wake_pipe[2] = {-1, -1};

// What the crash handler reads: published whole before the pointer is set, so a handler that
// runs in between sees either the old bytes or none.
std::string crash_storage;
const char* volatile crash_bytes = nullptr;
volatile std::size_t crash_length = 0;
termios crash_settings;
volatile sig_atomic_t crash_fd = -1;

void on_stop(int signal) {
  int saved_errno = errno;
  if (stop_number == 0) stop_number = signal;
  char wake = 1;
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &wake, 1);
  errno = saved_errno;
}

// Gives the terminal back, then dies of the same signal as it would have without us.
void on_crash(int signal) {
  const char* bytes = crash_bytes;
  if (bytes != nullptr) write_all(STDOUT_FILENO, std::string_view(bytes, crash_length));
  if (crash_fd >= 0) tcsetattr(crash_fd, TCSANOW, &crash_settings);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  raise(signal);
}

// Writes to a closed pipe then fail with EPIPE instead of ending the run. A handler (not
// SIG_IGN) so that the programs we start get the usual default back at exec.
void on_pipe(int) {}

void handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

void install_stop_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  open_closed_standard_descriptors();
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  // Restarted, so that file writes in progress are not cut by a stop; waits poll stop_signal_fd.
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) handle(signal, on_stop, SA_RESTART);
  for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) handle(signal, on_crash, 0);
  handle(SIGPIPE, on_pipe, SA_RESTART);
}

int stop_signal() { return stop_number; }

int stop_signal_fd() { return wake_pipe[0]; }

void set_crash_reset(std::string bytes) {
  crash_bytes = nullptr;
  crash_storage = std::move(bytes);
  crash_length = crash_storage.size();
  if (!crash_storage.empty()) crash_bytes = crash_storage.data();
}

void set_crash_terminal(int fd) {
  crash_fd = -1;
  if (fd >= 0 && tcgetattr(fd, &crash_settings) == 0) crash_fd = fd;
}

}  // namespace platform
