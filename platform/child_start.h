// Starting a child program, the one way that every starter of ours uses: what the child sets up
// before its exec, and what its end means.
#pragma once

#include <sys/wait.h>

#include "platform/program_starter.h"

namespace platform {

// What the child does between its start and the exec, in this order; -1 leaves a descriptor be.
// Whatever else is set, the program starts with every signal's default action and none held, none
// of our other descriptors, and it ends with the process that started it.
struct ChildSetup {
  bool new_session = false;         // a session (and process group) of its own, with no terminal
  bool own_group = false;           // a process group of its own in our session
  int controlling_terminal = -1;    // after the new session: its controlling terminal, and its
                                    // standard input, output and error
  int foreground_of = -1;           // a terminal whose foreground job the child's group becomes
  int output = -1;                  // its standard output
  int errors = -1;                  // its standard error
  bool errors_to_nothing = false;   // /dev/null as its standard error
  bool input_from_nothing = false;  // /dev/null as its standard input
};

// Starts the program in a child that shares our memory and runs `setup` before its exec, as vfork
// does: we go on once it has made its exec (or failed to), so that none of our memory is copied
// for it. The child's process id once the exec has succeeded, else -1 with why in
// `end.started` (and the child reaped). `pidfd`, when given, gets a descriptor that becomes
// readable when the child ends (close-on-exec), or -1 where the host has none.
pid_t start_child(const ProgramCall& call, ProgramEnd& end, const ChildSetup& setup, int* pidfd = nullptr);

// A program's status from what waitpid told of its end: its exit code, or 128 plus the signal
// that ended it; 0 for neither (a stop).
inline int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 0;
}

}  // namespace platform
