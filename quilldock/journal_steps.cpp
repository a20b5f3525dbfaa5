/*
 * Reads the setting once, on the first call, then counts calls and kills the process outright, so
 * no destructor or buffered write runs.
 */
#include "quilldock/journal_steps.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace quilldock {

void reached_journal_step() {
  static const long kill_at = [] {
    const char* setting = std::getenv("QUILLDOCK_TEST_KILL_AT_JOURNAL_STEP");
    return setting ? std::strtol(setting, nullptr, 10) : 0L;
  }();
  static long reached = 0;
  if (kill_at > 0 && ++reached == kill_at) ::kill(::getpid(), SIGKILL);
}

}  // namespace quilldock
