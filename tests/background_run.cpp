#include "tests/background_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/scripted_run.h"

namespace tests {

namespace fs = std::filesystem;

BackgroundRun::BackgroundRun(const fs::path& program, const std::string& input,
                             const std::map<std::string, std::string>& environment,
                             const fs::path& working_directory, BackgroundOptions options) {
  char output_name[] = "/tmp/quilldock-background-XXXXXX";
  int output_fd = mkstemp(output_name);
  if (output_fd < 0) throw std::runtime_error("mkstemp failed");
  output_path_ = output_name;

  int replies[2];
  if (pipe2(replies, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  ExecEnvironment exec_environment(environment);
  std::string program_name = program.string();
  char* argv[] = {program_name.data(), nullptr};

  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    // A group of its own, so that a signal meant for the test's process group misses it.
    setpgid(0, 0);
    dup2(replies[0], 0);
    dup2(output_fd, 1);
    dup2(output_fd, 2);
    if (options.user &&
        (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0))
      _exit(125);
    if (chdir(working_directory.c_str()) != 0) _exit(126);
    execve(program_name.c_str(), argv, exec_environment.envp());
    _exit(127);
  }
  close(replies[0]);
  close(output_fd);
  input_ = replies[1];
  write_input(input);
  if (!options.keep_input_open) close_input();
}

BackgroundRun::~BackgroundRun() {
  close_input();
  if (!exit_status_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove(output_path_, ignored);
}

void BackgroundRun::write_input(std::string_view bytes) {
  while (input_ >= 0 && !bytes.empty()) {
    ssize_t put = write(input_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the program has gone: what it did not take is of no use
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void BackgroundRun::close_input() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::string BackgroundRun::output() const { return read_file(output_path_); }

bool BackgroundRun::wait_for_output(std::string_view text, std::chrono::milliseconds timeout) const {
  return eventually([&] { return output().find(text) != std::string::npos; }, timeout);
}

void BackgroundRun::send_signal(int signal) {
  if (!exit_status_) kill(child_, signal);
}

std::optional<int> BackgroundRun::wait_for_exit(std::chrono::milliseconds timeout) {
  if (exit_status_) return exit_status_;
  eventually(
      [&] {
        int status = 0;
        if (waitpid(child_, &status, WNOHANG) != child_) return false;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout);
  return exit_status_;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(2ms);
  }
}

bool process_gone(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  // The state follows the name, which is in parentheses and may itself hold blanks.
  std::size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'Z';
}

}  // namespace tests
