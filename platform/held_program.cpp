#include "platform/held_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/child_start.h"
#include "platform/host_refusal.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {

// A reader's complaint is a line or a few; more is kept to this many bytes.
constexpr std::size_t most_error_bytes = 64 * 1024;

int wait_for(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0)
    if (errno != EINTR) return 127;
  return exit_status_of(raw);
}

}  // namespace

HeldProgram::HeldProgram(const ProgramCall& call) {
  // A pipe that cannot be made leaves its pair as it was: -1.
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  const bool piped = pipe2(output, O_CLOEXEC) == 0 && pipe2(errors, O_CLOEXEC) == 0;
  const int pipe_error = errno;
  output_.reset(output[0]);
  UniqueFd output_end(output[1]);
  errors_.reset(errors[0]);
  UniqueFd errors_end(errors[1]);
  if (!piped) {
    started_ = status_of(pipe_error, HostCall::start, call.program);
    return;
  }

  ChildSetup setup;
  setup.output = output_end.get();
  setup.errors = errors_end.get();
  setup.input_from_nothing = true;
  ProgramEnd end;
  pid_ = start_child(call, end, setup);
  started_ = end.started;
}

HeldProgram::~HeldProgram() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  wait_for(pid_);
}

ProgramEnd HeldProgram::take(const std::function<void(std::string_view)>& output, std::string& errors) {
  ProgramEnd end;
  end.started = started_;
  if (pid_ < 0) return end;
  // The reader's output, its errors, and a stop from outside, which wakes the wait.
  pollfd ends[3] = {{output_.get(), POLLIN, 0}, {errors_.get(), POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
  char buffer[64 * 1024];
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    if (int stop = stop_signal(); stop != 0) {
      kill(pid_, stop);
      break;
    }
    if (poll(ends, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int which = 0; which < 2; ++which) {
      if (ends[which].fd < 0 || ends[which].revents == 0) continue;
      ssize_t got = read(ends[which].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ends[which].fd = -1;
        continue;
      }
      std::string_view chunk(buffer, static_cast<std::size_t>(got));
      if (which == 0)
        output(chunk);
      else
        errors.append(chunk.substr(0, most_error_bytes - std::min(errors.size(), most_error_bytes)));
    }
  }
  output_.reset();
  errors_.reset();
  end.status = wait_for(pid_);
  pid_ = -1;
  return end;
}

}  // namespace platform
