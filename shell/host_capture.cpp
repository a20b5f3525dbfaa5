/*
 * Starts a child with posix_spawn, drains its standard output through a pipe, then reaps it.
 * Reading to the end comes before waiting, because a child blocked on a full pipe would never
 * exit.
 */
#include "shell/host_capture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace shell {

CaptureEnd run_capturing(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::function<void(std::string_view)>& output, bool keep_errors) {
  CaptureEnd end;
  int pipe_ends[2];
  // Close-on-exec keeps both pipe ends out of the child; the dup2 onto standard output makes a
  // copy without that flag.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return end;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  if (!keep_errors) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The helper starts with the signal state of a fresh process, whatever this one set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  // Ignored signals and the blocked mask would otherwise survive into the new program.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string path = program.string();
  std::vector<std::string> strings{path};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into `strings`, which must not change until the spawn is done.
  for (std::string& text : strings) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    return end;
  }
  end.started = true;

  char buffer[1 << 16];
  // End of file arrives only when every write end is closed, which is why the parent closed its
  // own copy above.
  while (true) {
    ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Without a callback the bytes are still read and dropped, so the child can go on writing.
    if (output) output(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  ::close(pipe_ends[0]);

  int wait_status = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(pid, &wait_status, 0);
  } while (reaped < 0 && errno == EINTR);
  // A child killed by signal 9 gives 128 + 9 = 137.
  if (reaped == pid && WIFEXITED(wait_status))
    end.status = WEXITSTATUS(wait_status);
  else if (reaped == pid && WIFSIGNALED(wait_status))
    end.status = 128 + WTERMSIG(wait_status);
  return end;
}

}  // namespace shell
