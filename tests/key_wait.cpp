#include "tests/key_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace tests {

namespace {

namespace fs = std::filesystem;

std::string whole(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The state letter of /proc/.../stat: after the name in parentheses, which may hold blanks.
char state_of(const std::string& stat) {
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

std::string switches_of(const std::string& status) {
  std::string marks;
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);)
    if (line.find("ctxt_switches") != std::string::npos) marks += line.substr(line.find(':') + 1);
  return marks;
}

enum class Wait { none, untimed, timed };

// What a sleeping thread waits in, from /proc/.../syscall: the call's number and its arguments.
Wait wait_of(const std::string& syscall_line) {
  std::istringstream words(syscall_line);
  long number = -1;
  if (!(words >> number)) return Wait::none;  // "running"
  unsigned long long argument[6] = {};
  for (auto& value : argument) words >> std::hex >> value;
  auto int_argument = [&](int i) { return static_cast<int>(static_cast<unsigned>(argument[i])); };
  switch (number) {
#ifdef SYS_poll
    case SYS_poll: return int_argument(2) < 0 ? Wait::untimed : Wait::timed;
#endif
#ifdef SYS_select
    case SYS_select: return argument[4] == 0 ? Wait::untimed : Wait::timed;
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait: return int_argument(3) < 0 ? Wait::untimed : Wait::timed;
#endif
#ifdef SYS_pause
    case SYS_pause:
#endif
    case SYS_read:
    case SYS_readv:
    case SYS_wait4:
    case SYS_waitid:
    case SYS_rt_sigsuspend: return Wait::untimed;
    case SYS_ppoll:
    case SYS_pselect6: return argument[number == SYS_ppoll ? 2 : 4] == 0 ? Wait::untimed : Wait::timed;
    case SYS_epoll_pwait: return int_argument(3) < 0 ? Wait::untimed : Wait::timed;
    default: return Wait::none;  // a pause, a write into a full pipe, a lock: work still going on
  }
}

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::istringstream list(whole(task.path() / "children"));
    for (pid_t child; list >> child;) children.push_back(child);
  }
  return children;
}

// True when the descriptor has bytes to read now. poll() on a terminal first moves what the
// kernel still holds for it into its input, so nothing written before is missed.
bool readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN);
}

}  // namespace

TreeSample sample_tree(pid_t root) {
  TreeSample sample;
  sample.all_waiting = true;
  std::vector<pid_t> pending{root};
  while (!pending.empty()) {
    pid_t pid = pending.back();
    pending.pop_back();
    sample.processes.push_back(pid);
    std::vector<pid_t> children = children_of(pid);
    pending.insert(pending.end(), children.begin(), children.end());
    fs::path proc = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    bool any_thread = false;
    for (const auto& task : fs::directory_iterator(proc, error)) {
      any_thread = true;
      char state = state_of(whole(task.path() / "stat"));
      std::string syscall_line = whole(task.path() / "syscall");
      Wait wait = state == 'S' ? wait_of(syscall_line) : Wait::none;
      if (wait == Wait::none || (wait == Wait::timed && children.empty())) sample.all_waiting = false;
      sample.marks.push_back(task.path().filename().string() + " " + state + " " + syscall_line + " " +
                             switches_of(whole(task.path() / "status")));
    }
    if (!any_thread) sample.all_waiting = false;  // gone between the listing and the look
  }
  return sample;
}

bool terminal_bytes_pending(const std::vector<pid_t>& processes) {
  for (pid_t pid : processes) {
    fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      std::string target = fs::read_symlink(entry.path(), error).string();
      if (error) continue;
      if (target == "/dev/ptmx" || target == "/dev/pts/ptmx") {
        // A master that the process relays: its own descriptor, borrowed, shows unread output.
        int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) continue;
        int number = std::stoi(entry.path().filename().string());
        int master = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, number, 0));
        close(pidfd);
        if (master < 0) continue;
        bool unread = readable(master);
        close(master);
        if (unread) return true;
      } else if (target.starts_with("/dev/pts/")) {
        // A terminal that the process reads or writes: keys on it that nobody has taken.
        int terminal = open(target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (terminal < 0) continue;
        bool unread = readable(terminal);
        close(terminal);
        if (unread) return true;
      }
    }
  }
  return false;
}

}  // namespace tests
