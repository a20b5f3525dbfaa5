// quilldock as the tests build it, with kill points: QUILLDOCK_TEST_KILL_AT_JOURNAL_STEP=K ends the
// process with SIGKILL at the K-th point at which the journal's work reaches the disk (counting
// from 1), as a crash there would. The shipped program has no such setting.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "quilldock/journal_steps.h"
#include "quilldock/program_entry.h"

namespace {

long kill_at = 0;
long reached = 0;

void count_step() {
  if (++reached == kill_at) ::kill(::getpid(), SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* setting = std::getenv("QUILLDOCK_TEST_KILL_AT_JOURNAL_STEP")) {
    kill_at = std::strtol(setting, nullptr, 10);
    if (kill_at > 0) quilldock::journal_step_hook = count_step;
  }
  return quilldock::run_quilldock(argc, argv);
}
