#include "platform/program_starter.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/child_start.h"
#include "platform/command_report.h"
#include "platform/host_io.h"
#include "platform/host_refusal.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Once the child is reaped, output still in the pseudo-terminal is read until it has been quiet
// this long, or at most for the drain limit (a grandchild may keep writing).
constexpr int drain_quiet_ms = 20;
constexpr auto drain_limit = std::chrono::milliseconds(250);
// How long one wait for keys lasts while the child is quiet: from 1 ms, doubling up to 10 ms, so
// that a short command is noticed at its end at once and a long quiet one costs little.
constexpr int key_wait_ms = 10;
// How long a stopped child's process group has between SIGTERM and SIGKILL.
constexpr auto stop_grace = std::chrono::milliseconds(500);

// Everything exec needs, built before the child is made, since the child shares our memory and
// may only make system calls. The vectors point into the call's own strings, which stay as they
// are until the child has made its exec (we wait for that), so none is copied.
struct ExecPlan {
  std::vector<char*> argv;
  std::vector<char*> envp;

  explicit ExecPlan(const ProgramCall& call) {
    // exec takes char* for strings that it never writes.
    auto text = [](const std::string& s) { return const_cast<char*>(s.c_str()); };
    argv.reserve(2 + call.arguments.size());
    argv.push_back(const_cast<char*>(call.program.c_str()));
    for (const std::string& argument : call.arguments) argv.push_back(text(argument));
    argv.push_back(nullptr);
    envp.reserve(1 + call.environment.size());
    for (const std::string& entry : call.environment) envp.push_back(text(entry));
    envp.push_back(nullptr);
  }
};

// Why the program could not be started, in the host's words about it.
Status start_refused(int error, const std::filesystem::path& program = {}) {
  return status_of(error, HostCall::start, program);
}

// The signal mask of the kernel's own calls, every signal in it: the C library's calls leave out
// the signals it reserves for itself.
constexpr unsigned long every_signal = ~0UL;

struct Child {
  const char* path;
  char* const* argv;
  char* const* envp;
  const ChildSetup* setup;
  int report_channel;             // for report_descriptor, or -1
  const char* working_directory;  // nullptr: ours
  pid_t parent;                   // the process that starts it
  int exec_error;                 // the child's errno when the exec failed, else 0
};

// In the child, which runs in our memory (on a stack of its own) until its exec, with every
// signal held: only the kernel's own calls, on data built before it started, so that no lock,
// allocator state or sanitizer bookkeeping of ours is touched. The same for `standard`: `fd` as
// that standard descriptor, kept open across the exec.
__attribute__((no_sanitize("address", "undefined"))) void place_in_child(int fd, int standard) {
  if (fd == standard)
    syscall(SYS_fcntl, fd, F_SETFD, 0);
  else
    syscall(SYS_dup3, fd, standard, 0);
}

// In the child too: /dev/null, opened with `flags`, as the `standard` descriptor.
__attribute__((no_sanitize("address", "undefined"))) void nothing_in_child(int standard, int flags) {
  long nothing = syscall(SYS_openat, AT_FDCWD, "/dev/null", flags);
  if (nothing >= 0 && nothing != standard) {
    syscall(SYS_dup3, nothing, standard, 0);
    syscall(SYS_close, nothing);
  }
}

// The child's whole life before the exec: the program gets the signal state of a fresh process
// and none of our descriptors, whatever the program had blocked, ignored or opened. The
// dispositions are reset before any signal is let through, since a handler of ours would run in
// our memory. The kernel's own call also reaches the signals that the C library (and a
// sanitizer's hooks) refuse to touch, which an inherited "ignore" would otherwise keep for the
// program.
__attribute__((no_sanitize("address", "undefined"))) int run_child(void* argument) {
  Child& child = *static_cast<Child*>(argument);
  const ChildSetup& setup = *child.setup;
  struct {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
  } default_action{SIG_DFL, 0, nullptr, 0};
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP)
      syscall(SYS_rt_sigaction, signal_number, &default_action, nullptr, sizeof default_action.mask);
  }
  // The program ends with the process that started it, even one killed with SIGKILL: a copy or a
  // view must never go on writing for a run that is gone (the journal of a run killed on the way
  // would not know of it). Each program started from there is ended so in turn. A parent that
  // was gone before this took hold would never send it.
  syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  if (syscall(SYS_getppid) != child.parent) return 127;
  if (setup.new_session) syscall(SYS_setsid);
  if (setup.own_group) syscall(SYS_setpgid, 0, 0);
  if (setup.controlling_terminal >= 0) {
    syscall(SYS_ioctl, setup.controlling_terminal, TIOCSCTTY, 0);
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
      place_in_child(setup.controlling_terminal, standard);
  }
  if (setup.foreground_of >= 0) {
    // Allowed although the child is not yet the foreground job, since SIGTTOU is held.
    pid_t group = static_cast<pid_t>(syscall(SYS_getpid));
    syscall(SYS_ioctl, setup.foreground_of, TIOCSPGRP, &group);
  }
  if (setup.output >= 0) place_in_child(setup.output, STDOUT_FILENO);
  if (setup.errors >= 0) place_in_child(setup.errors, STDERR_FILENO);
  if (setup.input_from_nothing) nothing_in_child(STDIN_FILENO, O_RDONLY);
  if (setup.errors_to_nothing) nothing_in_child(STDERR_FILENO, O_WRONLY);
  unsigned first_closed = 3;
  if (child.report_channel >= 0) {
    place_in_child(child.report_channel, report_descriptor);
    first_closed = report_descriptor + 1;
  }
  if (syscall(SYS_close_range, first_closed, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = static_cast<int>(first_closed); fd < 4096; ++fd)
      syscall(SYS_fcntl, fd, F_SETFD, FD_CLOEXEC);
  }
  if (child.working_directory != nullptr && syscall(SYS_chdir, child.working_directory) != 0) {
    child.exec_error = errno;
    return 127;
  }
  unsigned long none = 0;
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
  syscall(SYS_execve, child.path, child.argv, child.envp);
  child.exec_error = errno;
  return 127;
}

// Reaps the child if it has ended; true then, with its status. A child that was stopped (a
// Ctrl-Z on the terminal whose foreground job it is, SIGSTOP) is continued: nothing here would
// ever continue it, and the run would wait for it for ever.
bool reap_if_ended(pid_t pid, int& status) {
  int wait_status = 0;
  pid_t got;
  do {
    got = waitpid(pid, &wait_status, WNOHANG | WUNTRACED);
  } while (got < 0 && errno == EINTR);
  if (got == pid && WIFSTOPPED(wait_status)) {
    kill(-pid, SIGCONT);
    return false;
  }
  if (got == pid || (got < 0 && errno == ECHILD)) {
    status = got == pid ? exit_status_of(wait_status) : 0;
    return true;
  }
  return false;
}

void reap(pid_t pid, int& status) {
  int wait_status = 0;
  pid_t got;
  do {
    got = waitpid(pid, &wait_status, 0);
  } while (got < 0 && errno == EINTR);
  status = got == pid ? exit_status_of(wait_status) : 0;
}

// Waits until the child has ended or the time is up (a signal may end the wait early).
void wait_for_end(pid_t pid, int pidfd, int timeout_ms) {
  if (pidfd >= 0) {
    pollfd exited{pidfd, POLLIN, 0};
    poll(&exited, 1, timeout_ms);
    return;
  }
  auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < until) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Signals the child's process group; a child whose group or session could not be made is
// signalled alone.
void signal_group(pid_t pid, int signal_number) {
  if (kill(-pid, signal_number) != 0 && errno == ESRCH) kill(pid, signal_number);
}

// Ends the child's process group: SIGTERM, then SIGKILL for what is still there after the grace.
void end_group(pid_t pid, int pidfd, int& status) {
  signal_group(pid, SIGTERM);
  auto until = Clock::now() + stop_grace;
  while (Clock::now() < until) {
    if (reap_if_ended(pid, status)) return;
    wait_for_end(pid, pidfd, 10);
  }
  // The leader is not yet reaped, so its group number cannot have been taken by another.
  signal_group(pid, SIGKILL);
  reap(pid, status);
}

}  // namespace

pid_t start_child(const ProgramCall& call, ProgramEnd& end, const ChildSetup& setup, int* pidfd) {
  ExecPlan plan(call);
  const char* directory = call.working_directory.empty() ? nullptr : call.working_directory.c_str();
  Child child{call.program.c_str(), plan.argv.data(), plan.envp.data(), &setup,
              call.report_channel,  directory,        getpid(),         0};
  // The child's stack, in our frame, which outlives it: it makes only system calls.
  alignas(64) char stack[64 * 1024];
  // Every signal is held from before the child starts until it has reset their dispositions: a
  // handler of ours must never run in the child.
  unsigned long all = every_signal;
  unsigned long before = 0;
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, &before, sizeof all);
  pid_t pid = clone(run_child, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &child);
  int clone_error = errno;
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, &before, nullptr, sizeof before);
  if (pid < 0) {
    end.started = start_refused(clone_error, call.program);
    return -1;
  }
  if (child.exec_error != 0) {
    reap(pid, end.status);
    end.started = start_refused(child.exec_error, call.program);
    return -1;
  }
  // The child is not reaped yet, so its process id cannot have gone to another.
  if (pidfd != nullptr) *pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return pid;
}

namespace {

// The controlling terminal, when it is this process's standard input and this process is its
// foreground job (the interpreter on the pseudo-terminal of quilldock's screen); else -1.
int foreground_terminal() {
  if (isatty(STDIN_FILENO) != 1) return -1;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (tcgetpgrp(fd) != getpgrp()) {
    close(fd);
    return -1;
  }
  return fd;
}

// Makes a process group the terminal's foreground job. A process that is no longer in the
// foreground (the parent, once it gave the terminal away) may do so only with SIGTTOU held.
void give_terminal(int terminal, pid_t group) {
  sigset_t hold;
  sigset_t before;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &before);
  tcsetpgrp(terminal, group);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

enum class Read { data, nothing, closed };

Read read_output(int master, const PseudoTerminalHandlers& handlers) {
  char buffer[4096];
  ssize_t got = read(master, buffer, sizeof buffer);
  if (got > 0) {
    if (handlers.output) handlers.output(std::string_view(buffer, static_cast<std::size_t>(got)));
    return Read::data;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Read::nothing;
  return Read::closed;  // EIO once no one holds the other end, on Linux
}

void drain(int master, const PseudoTerminalHandlers& handlers) {
  auto until = Clock::now() + drain_limit;
  while (Clock::now() < until) {
    pollfd readable{master, POLLIN, 0};
    int ready = poll(&readable, 1, drain_quiet_ms);
    if (ready == 0) return;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (read_output(master, handlers) == Read::closed) return;
  }
}

}  // namespace

ProgramEnd run_on_pseudo_terminal(const ProgramCall& call, const PseudoTerminalHandlers& handlers) {
  ProgramEnd end;
  winsize size{};
  size.ws_row = child_rows;
  size.ws_col = child_columns;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    end.started = start_refused(errno);
    return end;
  }
  ChildSetup setup;
  setup.new_session = true;
  if (handlers.keys) {
    // The operator types there: it is the child's controlling terminal and all its standard
    // descriptors.
    setup.controlling_terminal = slave;
  } else {
    // Nobody types: the child only writes there. Its input is /dev/null and the terminal is not
    // its controlling one, so that nothing it starts can wait there for keys that never come.
    setup.output = slave;
    setup.errors = slave;
    setup.input_from_nothing = true;
  }
  int pidfd = -1;
  pid_t pid = start_child(call, end, setup, &pidfd);
  close(slave);
  if (pid < 0) {
    if (master >= 0) close(master);
    return end;
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  bool output_open = true;
  bool asking_keys = static_cast<bool>(handlers.keys);
  int idle_wait_ms = 1;
  int breaks = 0;  // Ctrl-C typed for this child
  bool reaped = false;
  while (!reaped) {
    pollfd watched[2] = {{pidfd, POLLIN, 0}, {output_open ? master : -1, POLLIN, 0}};
    // While keys are asked for, their wait is the pause; else the poll waits (a signal ends it).
    int ready = poll(watched, 2, asking_keys ? 0 : (pidfd >= 0 ? 100 : key_wait_ms));
    bool busy = false;
    if (ready > 0 && watched[1].revents != 0) {
      Read result = read_output(master, handlers);
      busy = result == Read::data;
      if (result == Read::closed) output_open = false;
    }
    if (pidfd < 0 || watched[0].revents != 0) reaped = reap_if_ended(pid, end.status);
    if (reaped) break;
    int stop = handlers.stop_requested ? handlers.stop_requested() : 0;
    if (stop == 0 && asking_keys) {
      ChildKeys keys = handlers.keys(busy ? 0 : idle_wait_ms);
      busy = busy || !keys.bytes.empty();
      idle_wait_ms = busy ? 1 : std::min(idle_wait_ms * 2, key_wait_ms);
      stop = keys.stop_signal;
      // What the pseudo-terminal cannot take at once is dropped rather than hold the program up.
      if (!keys.bytes.empty() && output_open) write_all(master, keys.bytes);
      breaks += static_cast<int>(std::count(keys.bytes.begin(), keys.bytes.end(), '\x03'));
      if (keys.input_ended) asking_keys = false;
    }
    if (stop != 0) {
      end.stop_signal = stop;
      end_group(pid, pidfd, end.status);
      reaped = true;
    } else if (breaks >= 2) {
      // The first Ctrl-C is the terminal's interrupt; a command still running at the second (one
      // that ignores it, or took the terminal out of its line mode) is ended: the terminal's
      // foreground job, then the command's own group.
      pid_t foreground = tcgetpgrp(master);
      if (foreground > 0 && foreground != pid) kill(-foreground, SIGKILL);
      end_group(pid, pidfd, end.status);
      reaped = true;
    }
  }
  if (output_open && end.stop_signal == 0) drain(master, handlers);
  if (pidfd >= 0) close(pidfd);
  close(master);
  return end;
}

ProgramEnd run_with_inherited_output(const ProgramCall& call, const std::function<int()>& stop_requested) {
  ProgramEnd end;
  // On the terminal it types on, the child is the foreground job: Ctrl-C reaches it and it may
  // ask there. Anywhere else (a scripted run) it has a session of its own and no terminal at all,
  // so that it can neither be stopped for writing nor wait for a password nobody will type.
  const int terminal = foreground_terminal();
  auto take_terminal_back = [&] {
    if (terminal < 0) return;
    give_terminal(terminal, getpgrp());
    close(terminal);
  };
  ChildSetup setup;
  if (terminal >= 0) {
    setup.own_group = true;
    setup.foreground_of = terminal;
  } else {
    setup.new_session = true;
  }
  setup.input_from_nothing = true;
  int pidfd = -1;
  pid_t pid = start_child(call, end, setup, &pidfd);
  if (pid < 0) {
    take_terminal_back();
    return end;
  }

  // The child has only just made its exec: it is waited for before it is first asked after.
  while (true) {
    if (int signal_number = stop_requested ? stop_requested() : 0) {
      end.stop_signal = signal_number;
      end_group(pid, pidfd, end.status);
      break;
    }
    wait_for_end(pid, pidfd, 100);
    if (reap_if_ended(pid, end.status)) break;
  }
  if (pidfd >= 0) close(pidfd);
  take_terminal_back();
  return end;
}

ProgramEnd run_captured(const ProgramCall& call, const std::function<void(std::string_view)>& output,
                        bool keep_errors) {
  ProgramEnd end;
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    end.started = start_refused(errno);
    return end;
  }
  UniqueFd from_child(pipe_ends[0]);
  UniqueFd into_pipe(pipe_ends[1]);
  ChildSetup setup;
  setup.output = into_pipe.get();
  setup.input_from_nothing = true;
  setup.errors_to_nothing = !keep_errors;
  pid_t pid = start_child(call, end, setup);
  into_pipe.reset();
  if (pid < 0) return end;

  read_chunks(from_child.get(), [&](std::string_view chunk) {
    if (output) output(chunk);
    return true;
  });
  from_child.reset();
  reap(pid, end.status);
  return end;
}

std::vector<std::string> own_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace platform
