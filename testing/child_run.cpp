#include "testing/child_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error system_error(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// A file that is gone from its folder as soon as it is made: nothing is left behind, even when
// the test program dies.
int unnamed_file() {
  char name[] = "/tmp/qd-child-XXXXXX";
  int fd = mkostemp(name, O_CLOEXEC);
  if (fd < 0) throw system_error("mkostemp");
  unlink(name);
  return fd;
}

// Reads by position, because the child writes through the same open file: a plain read would move
// the shared offset and with it the place of the child's next write. A descriptor of -1, as
// errors_ has when errors are not kept apart, gives an empty string.
std::string whole_file(int fd) {
  std::string bytes;
  if (fd < 0) return bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
int status_of(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Root passes over permission bits through three capabilities: reading and searching any folder,
// writing any file, and acting as any file's owner. Dropped from the bounding set too, so that the
// program started gets none of them back, it meets the bits as any user does, while it stays the
// user who owns the build tree (another user may not reach a clone in a private folder such as
// /root). A user other than root has none of them to drop.
}  // namespace

bool drop_permission_overrides() {
  constexpr int overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
  for (int capability : overrides)
    if (prctl(PR_CAPBSET_READ, capability) == 1 && prctl(PR_CAPBSET_DROP, capability) != 0 && geteuid() == 0)
      return false;
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, sets) != 0) return false;
  for (int capability : overrides) {
    std::uint32_t bit = 1u << (capability % 32);
    __user_cap_data_struct& set = sets[capability / 32];
    set.effective &= ~bit;
    set.permitted &= ~bit;
    set.inheritable &= ~bit;
  }
  return syscall(SYS_capset, &header, sets) == 0;
}

namespace {

// The child's side, after fork: only system calls from here on.
[[noreturn]] void become_child(const ChildSettings& settings, int input, int output, int errors,
                               char* const argv[], char* const envp[], const char* directory) {
  setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(errors, STDERR_FILENO);
  // The test program's own descriptors stay with it.
  syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  if (settings.file_size_limit) {
    // A write past the limit then fails with EFBIG, or ends the program where it stands (with no
    // core file left behind).
    struct sigaction past_limit {};
    past_limit.sa_handler = settings.killed_past_file_size_limit ? SIG_DFL : SIG_IGN;
    sigaction(SIGXFSZ, &past_limit, nullptr);
    rlimit no_core{0, 0};
    if (settings.killed_past_file_size_limit) setrlimit(RLIMIT_CORE, &no_core);
    rlimit limit{*settings.file_size_limit, *settings.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (settings.permission_bits_count && !drop_permission_overrides()) _exit(125);
  if (directory[0] != '\0' && chdir(directory) != 0) _exit(126);
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

std::map<std::string, std::string> own_environment() {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string text = *entry;
    std::size_t equals = text.find('=');
    // Split at the first "=", so "A=b=c" gives A the value "b=c"; an entry without one is passed
    // over.
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return environment;
}

ChildRun::ChildRun(const std::filesystem::path& program, ChildSettings settings)
    : program_(program.string()), deadline_(Clock::now() + settings.deadline) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> argument_texts{program_};
  argument_texts.insert(argument_texts.end(), settings.arguments.begin(), settings.arguments.end());
  std::vector<std::string> environment_texts;
  for (const auto& [name, value] : settings.environment) environment_texts.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  // These pointers reach into the strings of argument_texts, so that vector must not grow from
  // here on; the same holds for environment_texts below.
  for (std::string& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (std::string& text : environment_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string directory = settings.working_directory.string();

  output_ = unnamed_file();
  if (settings.errors_apart) errors_ = unnamed_file();
  int child_input = -1;
  if (settings.keep_input_open) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw system_error("pipe2");
    child_input = ends[0];
    input_ = ends[1];
  } else if (settings.input) {
    child_input = unnamed_file();
    const std::string& bytes = *settings.input;
    // The input goes into a file, so its length does not matter: a pipe could fill up before there
    // is a child to read it.
    if (write(child_input, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw system_error("writing the input");
    // The child shares this offset and would otherwise start at the end and read nothing.
    lseek(child_input, 0, SEEK_SET);
  } else {
    child_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (child_input < 0) throw system_error("/dev/null");
  }

  child_ = fork();
  if (child_ < 0) throw system_error("fork");
  if (child_ == 0) {
    // Without a separate errors file both streams share one open file and its offset, so they
    // append in the order written instead of overwriting each other.
    become_child(settings, child_input, output_, errors_ >= 0 ? errors_ : output_, argv.data(), envp.data(),
                 directory.c_str());
  }
  setpgid(child_, child_);  // also here, so that a kill at once after the fork finds the group
  // With the test's copy of the read end closed, a write after the child has gone fails instead of
  // filling the pipe and blocking.
  close(child_input);
  // If this fails, pidfd_ is -1 and reap falls back to short sleeps.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
  if (settings.keep_input_open && settings.input) write_input(*settings.input);
}

ChildRun::ChildRun(const std::string& name, const std::function<int()>& body,
                   std::chrono::milliseconds deadline)
    : program_(name), deadline_(Clock::now() + deadline) {
  child_ = fork();
  if (child_ < 0) throw system_error("fork");
  if (child_ == 0) {
    setpgid(0, 0);
    // _exit skips the exit handlers and stdio flushing that belong to the test program, whose
    // buffers the copy has inherited.
    _exit(body());
  }
  setpgid(child_, child_);
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
}

ChildRun::~ChildRun() {
  close_input();
  if (!exit_status_) {
    kill_group();
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {output_, errors_, pidfd_})
    if (fd >= 0) close(fd);
}

void ChildRun::write_input(std::string_view bytes) {
  // A child that has gone takes nothing more; that must not end the test program with SIGPIPE.
  struct sigaction ignore {
  }, before{};
  // The disposition belongs to the whole process, so the former one is put back after the loop.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  while (input_ >= 0 && !bytes.empty()) {
    ssize_t put = write(input_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;  // the program has gone: what it did not take is of no use
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  sigaction(SIGPIPE, &before, nullptr);
}

void ChildRun::close_input() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::string ChildRun::output() const { return whole_file(output_); }
std::string ChildRun::errors() const { return whole_file(errors_); }

bool ChildRun::wait_for_output(std::string_view text, std::chrono::milliseconds timeout) const {
  auto until = Clock::now() + timeout;
  for (;;) {
    // Looks before checking the clock, so even a timeout of zero gets one look at the output.
    if (output().find(text) != std::string::npos) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(2ms);
  }
}

void ChildRun::send_signal(int signal) {
  if (!exit_status_) kill(child_, signal);
}

// Returns true once the exit status is known, false if the child still runs at `until`. The child
// is checked before the clock, so one that has already ended is collected even when the time is
// past.
bool ChildRun::reap(Clock::time_point until) {
  while (!exit_status_) {
    int status = 0;
    pid_t got = waitpid(child_, &status, WNOHANG);
    if (got == child_) {
      exit_status_ = status_of(status);
      break;
    }
    if (got < 0 && errno != EINTR) throw system_error("waitpid");
    auto now = Clock::now();
    if (now >= until) return false;
    // Rounded up: 0.4 ms left counts as 0 and becomes 1, so poll does not spin without waiting.
    // The cap of 1000 keeps the value within an int when finish waits without limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    if (pidfd_ >= 0) {
      pollfd ended{pidfd_, POLLIN, 0};
      poll(&ended, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 2)));
    }
  }
  return true;
}

std::optional<int> ChildRun::wait_for_exit(std::chrono::milliseconds timeout) {
  reap(Clock::now() + timeout);
  return exit_status_;
}

void ChildRun::kill_group() {
  // The child is not yet reaped, so its group number cannot have been taken by another.
  kill(-child_, SIGKILL);
  // Reaches the child even if it has moved itself to another process group.
  kill(child_, SIGKILL);
}

int ChildRun::finish() {
  if (!reap(deadline_)) {
    std::string seen = output() + errors();
    if (seen.size() > 2000) seen = "..." + seen.substr(seen.size() - 2000);
    kill_group();
    // SIGKILL cannot be caught or ignored, so this waits without a limit, and exit_status_ is set
    // by the time it is returned.
    reap(Clock::time_point::max());
    ADD_FAILURE() << program_ << " (process " << child_ << ") was still running at its deadline, "
                  << "so it was taken for hung and its process group was killed. It had written:\n"
                  << seen;
  }
  return *exit_status_;
}

ChildResult run_child(const std::filesystem::path& program, ChildSettings settings) {
  ChildRun run(program, std::move(settings));
  ChildResult result;
  result.status = run.finish();
  result.output = run.output();
  result.errors = run.errors();
  return result;
}

int run_in_child(const std::string& name, const std::function<int()>& body,
                 std::chrono::milliseconds deadline) {
  ChildRun run(name, body, deadline);
  return run.finish();
}

}  // namespace test_support
