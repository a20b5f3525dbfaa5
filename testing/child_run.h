// The one runner for child programs in tests: a program started with an exact environment, its
// standard input from given bytes (or a pipe the test keeps writing to), its output into files
// that can be read at any time; in a process group of its own, with a deadline. A child that is
// still running at its deadline is taken for hung: its whole process group is killed, and the test
// fails, saying which program it was and what it had written.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

using namespace std::chrono_literals;

// Far above what any sound run takes, even under the sanitizers on a loaded 2-core machine, and
// below the timeout of a whole test, so that a hang is reported by the runner.
inline constexpr std::chrono::milliseconds default_deadline = 40s;

struct ChildSettings {
  std::vector<std::string> arguments;              // after the program's name
  std::map<std::string, std::string> environment;  // the child's whole environment
  std::filesystem::path working_directory;         // empty: the test's own
  std::optional<std::string> input;                // the bytes on standard input; none: /dev/null
  bool keep_input_open = false;                    // input is a pipe, open until close_input
  bool errors_apart = false;                       // standard error into errors(), else into output()
  bool permission_bits_count = false;              // root's overrides of them dropped (below)
  std::optional<rlim_t> file_size_limit;           // bytes; a write past it fails with EFBIG
  bool killed_past_file_size_limit = false;        // instead the write ends it (SIGXFSZ), as a kill would
  std::chrono::milliseconds deadline = default_deadline;
};

struct ChildResult {
  int status = -1;     // the exit status, or 128 plus the signal that ended the program
  std::string output;  // standard output, and standard error unless kept apart
  std::string errors;  // standard error, when kept apart
};

// Gives up root's capabilities that pass over permission bits, for good (a program started after
// it gets none of them back): permission bits then count as for any other user. False when they
// cannot be given up. For the forked copy of the test program of a ChildRun, or a child's set-up.
bool drop_permission_overrides();

// The test program's own environment, for a child that should inherit it.
std::map<std::string, std::string> own_environment();

class ChildRun {
 public:
  // Starts the program (a host path; PATH is not searched). A program that cannot be started
  // ends with status 127; a working directory that cannot be entered, 126; permission overrides
  // that cannot be dropped, 125.
  ChildRun(const std::filesystem::path& program, ChildSettings settings);
  // Runs the function in a forked copy of the test program instead (in a process group of its
  // own), for checks that change the whole process: a user id given up, a signal that stays
  // caught. The function's result is the exit status; the copy writes where the test program does.
  ChildRun(const std::string& name, const std::function<int()>& body,
           std::chrono::milliseconds deadline = default_deadline);
  // A child still running is killed with its process group, and reaped.
  ~ChildRun();
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  // More bytes into the open input pipe, and its end.
  void write_input(std::string_view bytes);
  void close_input();

  // Everything written so far.
  std::string output() const;
  std::string errors() const;
  bool wait_for_output(std::string_view text, std::chrono::milliseconds timeout = 10s) const;

  void send_signal(int signal);
  // The exit status, or 128 plus the signal that ended it; nothing while it still runs then.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = 10s);
  // Waits for the end until the deadline (counted from the start). A child still running then is
  // killed with its process group, and the test fails. The exit status.
  int finish();
  pid_t pid() const { return child_; }

 private:
  bool reap(std::chrono::steady_clock::time_point until);
  void kill_group();

  std::string program_;
  std::chrono::steady_clock::time_point deadline_;
  pid_t child_ = -1;
  int input_ = -1;   // the write end of the input pipe
  int output_ = -1;  // the output file, read from its start each time
  int errors_ = -1;  // the errors file, when kept apart
  int pidfd_ = -1;   // readable once the child has ended
  std::optional<int> exit_status_;
};

// Runs the program to its end (or its deadline, see ChildRun::finish).
ChildResult run_child(const std::filesystem::path& program, ChildSettings settings);

// Runs the function in a forked copy of the test program to its end (or its deadline); the exit
// status: the function's result, or 128 plus the signal that ended the copy.
int run_in_child(const std::string& name, const std::function<int()>& body,
                 std::chrono::milliseconds deadline = default_deadline);

}  // namespace test_support
