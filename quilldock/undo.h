// quilldock --undo [--force]: takes back the newest run of the journal that is not yet taken back.
//
// Every step of the run is checked first. Without --force, a step that something changed since
// the run (a copy edited or gone, the cost file rewritten) stops the undo before it changes
// anything: each such conflict is listed and the status is 1. With --force, what can be taken back
// is, and the rest is listed. Each step taken back is journaled at once, so an undo broken off is
// finished by the next one, which finds the steps already done and steps over them.
#pragma once

#include <string>

namespace quilldock {

// Writes what it did (or why not) to `report`; returns the exit status: 0 when the run was taken
// back whole, 1 when there was none to take back or something stays as it is, 73 while a run holds
// C:\TEMP or is still going. `dry_run` (--undo --dry-run): lists what it would do, with the same
// checks and the status it would end with, and changes nothing (it takes no lock either).
int undo_last_run(bool force, bool dry_run, std::string& report);

}  // namespace quilldock
