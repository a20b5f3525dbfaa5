// What starting a program needs from its call, and what its end means, for every way of starting one.
#pragma once

#include <sys/wait.h>

#include <string>
#include <vector>

#include "platform/program_starter.h"

namespace platform {

// Everything exec needs, built before the child is made, since the child shares our memory and
// may only make system calls. The vectors point into the call's own strings, which stay as they
// are until the child has made its exec (we wait for that), so none is copied.
struct ExecPlan {
  std::vector<char*> argv;
  std::vector<char*> envp;

  explicit ExecPlan(const ProgramCall& call) {
    // exec takes char* for strings that it never writes.
    auto text = [](const std::string& s) { return const_cast<char*>(s.c_str()); };
    argv.reserve(2 + call.arguments.size());
    argv.push_back(const_cast<char*>(call.program.c_str()));
    for (const std::string& argument : call.arguments) argv.push_back(text(argument));
    argv.push_back(nullptr);
    envp.reserve(1 + call.environment.size());
    for (const std::string& entry : call.environment) envp.push_back(text(entry));
    envp.push_back(nullptr);
  }
};

// A program's status from what waitpid told of its end: its exit code, or 128 plus the signal
// that ended it; 0 for neither (a stop).
inline int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 0;
}

}  // namespace platform
