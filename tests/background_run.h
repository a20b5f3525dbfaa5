// A built program started in the background: its replies on standard input (fixed bytes, or a
// pipe that stays open until the test closes it), its transcript in a file that can be read at
// any time, for tests that stop it from outside or run it as an unprivileged user.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tests {

using namespace std::chrono_literals;

// The user and group that tests run programs as, so that permission bits count (root ignores them).
inline constexpr unsigned unprivileged_id = 65534;

struct BackgroundOptions {
  std::optional<unsigned> user;  // run with this user and group id
  bool keep_input_open = false;  // the replies go into a pipe that stays open until close_input
};

class BackgroundRun {
 public:
  BackgroundRun(const std::filesystem::path& program, const std::string& input,
                const std::map<std::string, std::string>& environment,
                const std::filesystem::path& working_directory, BackgroundOptions options = {});
  // A program still running is killed (SIGKILL) and reaped.
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // More replies into the open pipe, and its end.
  void write_input(std::string_view bytes);
  void close_input();

  // Everything written to standard output and standard error so far.
  std::string output() const;
  bool wait_for_output(std::string_view text, std::chrono::milliseconds timeout = 10s) const;

  void send_signal(int signal);
  // The exit status, or 128 plus the signal that ended it; nothing while it still runs then.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = 10s);
  pid_t pid() const { return child_; }

 private:
  pid_t child_ = -1;
  int input_ = -1;  // the write end of the replies' pipe
  std::filesystem::path output_path_;
  std::optional<int> exit_status_;
};

// Polls the condition until it holds or the time runs out.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// True once the process is gone, or is a zombie that only waits to be reaped.
bool process_gone(pid_t pid);

}  // namespace tests
