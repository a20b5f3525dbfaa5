// Runs a program on scripted replies and reports what the program itself used, apart from the
// commands it ran: its own CPU time and its children's, and its peak resident size.
//
//   process_usage REPLIES TRANSCRIPT LAST_PROMPT PROGRAM [ARGUMENTS...]
//
// The replies go to the program's standard input through a pipe, all but the last line at once.
// When the pipe is empty and the transcript ends with LAST_PROMPT, the program waits for its last
// reply, with the whole run behind it: its peak resident size (VmHWM) is read then, and the last
// line is sent. After the program has ended, and before it is reaped, its own and its children's
// CPU times are read from /proc (a wait's resource usage would add the children into one sum).
// Its own is the scheduler's count of nanoseconds on a CPU (/proc/PID/schedstat), exact where the
// clock ticks of stat would be 10 ms apart; it is the main thread's, which is the whole program
// here (quilldock hashes on a second thread only uploads of 1 MiB or more, which the benchmarks do
// not have). Its children's come in clock ticks, summed over many commands.
// Prints one line: "wall_seconds self_cpu_seconds children_cpu_seconds peak_kib exit_status".
// Built by the benchmark scripts; not part of the programs.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void give_up(const std::string& why) {
  std::fprintf(stderr, "process_usage: %s\n", why.c_str());
  std::exit(2);
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) give_up("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      give_up("writing the replies failed");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool ended(pid_t child) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

// The transcript ends with the prompt (the program has written it and reads on).
bool ends_with(const std::string& path, const std::string& tail) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  off_t size = lseek(fd, 0, SEEK_END);
  std::string last(tail.size(), '\0');
  bool same = size >= static_cast<off_t>(tail.size()) &&
              pread(fd, last.data(), last.size(), size - static_cast<off_t>(tail.size())) ==
                  static_cast<ssize_t>(tail.size()) &&
              last == tail;
  ::close(fd);
  return same;
}

long peak_kib(pid_t child) {
  std::istringstream status(read_whole("/proc/" + std::to_string(child) + "/status"));
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  give_up("no VmHWM in the program's status");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) give_up("usage: process_usage REPLIES TRANSCRIPT LAST_PROMPT PROGRAM [ARGUMENTS...]");
  std::string replies = read_whole(argv[1]);
  std::string transcript = argv[2];
  std::string last_prompt = argv[3];
  // The last line of the replies is held back until the program waits for it.
  std::size_t last_start = replies.size() > 1 ? replies.rfind('\n', replies.size() - 2) : std::string::npos;
  last_start = last_start == std::string::npos ? 0 : last_start + 1;

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) give_up("pipe failed");
  auto started = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child < 0) give_up("fork failed");
  if (child == 0) {
    int out = ::open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) _exit(126);
    dup2(pipe_ends[0], 0);
    dup2(out, 1);
    dup2(out, 2);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::close(out);
    execv(argv[4], argv + 4);
    _exit(127);
  }
  ::close(pipe_ends[0]);
  write_all(pipe_ends[1], std::string_view(replies).substr(0, last_start));

  for (;;) {
    if (ended(child)) give_up("the program ended before its last reply; see " + transcript);
    int waiting = 0;
    if (ioctl(pipe_ends[1], FIONREAD, &waiting) == 0 && waiting == 0 && ends_with(transcript, last_prompt))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  long peak = peak_kib(child);
  write_all(pipe_ends[1], std::string_view(replies).substr(last_start));
  ::close(pipe_ends[1]);

  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) give_up("waitid failed");
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Fields 14 to 17 of stat: utime, stime, cutime, cstime, in clock ticks; counted after the
  // command name's closing parenthesis, which is field 2.
  std::string stat = read_whole("/proc/" + std::to_string(child) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> after_name{std::istream_iterator<std::string>(fields), {}};
  if (after_name.size() < 15) give_up("short stat line");
  double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  auto ticks = [&](int field) { return std::strtod(after_name[field - 3].c_str(), nullptr) / tick; };
  double children = ticks(16) + ticks(17);
  // The first field of schedstat: time on a CPU in nanoseconds.
  std::istringstream schedstat(read_whole("/proc/" + std::to_string(child) + "/schedstat"));
  unsigned long long on_cpu_ns = 0;
  if (!(schedstat >> on_cpu_ns)) give_up("no time on a CPU in the program's schedstat");
  double self = static_cast<double>(on_cpu_ns) / 1e9;
  int status = 0;
  waitpid(child, &status, 0);
  int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.3f %.6f %.3f %ld %d\n", wall, self, children, peak, exit_status);
  return 0;
}
