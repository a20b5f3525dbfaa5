// The points at which the journal's work reaches the disk, so that tests can stop the program at
// any one of them as a crash would. The program does nothing there; the tests' own build of it
// (tests/kill_points/) sets the hook.
#pragma once

namespace quilldock {

inline void (*journal_step_hook)() = nullptr;

inline void reached_journal_step() {
  if (journal_step_hook != nullptr) journal_step_hook();
}

}  // namespace quilldock
