// Starts of a program of ours without an exec each time. The program is started once, as a server
// that waits on a socket; each start asked of it is a fork of that waiting process, which then goes
// on as a fresh start of the program would: the arguments, environment, working directory,
// standard descriptors, session or process group and signal state are the caller's, as an exec
// would have given them, and no descriptor of the server's is left open in it. A fork of a small
// waiting process costs a fraction of an exec: no image to map and no C library start, whose
// probing of the processor alone costs more than the whole fork on a virtual machine.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace platform {

// In the program's main, before anything else. When this process was started as a fork server
// (by the program starter, with the socket as its standard input), it serves starts until its client
// has gone and then ends: each start returns from here, in the new process, with argc and argv
// those of the start. Otherwise it returns at once and changes nothing.
void serve_starts_when_asked(int& argc, char**& argv);

// The argument that starts a program as a fork server.
inline constexpr const char* serve_starts_argument = "--serve-starts";

// Where a served start is placed, as program_starter places the children that it execs.
struct ServedSetup {
  bool new_session = false;                    // a session (and process group) of its own
  bool own_group = false;                      // a process group of its own in the server's session
  bool input_is_controlling_terminal = false;  // after the new session
  int input = -1;                              // its standard input, output and error; -1: /dev/null
  int output = -1;
  int errors = -1;
  int foreground_of = -1;  // a terminal whose foreground job its group becomes
};

// The client's side: the server of one program, and the one process it has started for us.
class ForkServer {
 public:
  ForkServer(pid_t server, UniqueFd socket);
  // Closes the socket and ends the server.
  ~ForkServer();
  ForkServer(const ForkServer&) = delete;
  ForkServer& operator=(const ForkServer&) = delete;

  // False once the server has gone, and in a process forked from ours, which must not share it.
  bool usable() const;

  // Starts the program with these arguments (its name first) and environment, in our working
  // directory: the new process's id, or -1 with errno (the server's fork failed: ENOMEM or
  // EAGAIN; EPIPE: the start is not served, since the server has gone or our working directory
  // cannot be handed over, and the caller starts the program itself).
  pid_t start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
              const ServedSetup& setup);
  // Readable once the started process has ended.
  int end_descriptor() const;
  // True once the started process has ended, with its status (its exit code, or 128 plus the
  // signal that ended it); waits for that when `wait`. The server reaps it only after this has
  // told its end, so its process id and group stay its own until then.
  bool take_end(int& status, bool wait);

 private:
  void lose_server();

  pid_t server_;
  UniqueFd socket_;
  pid_t owner_;
  pid_t started_ = -1;
  UniqueFd started_pidfd_;  // the started process, watched apart should the server go
};

}  // namespace platform
