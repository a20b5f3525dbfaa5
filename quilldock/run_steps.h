// This run's journal: what quilldock records, step by step, to take the run back.
//
// The records, in the order a run writes them (fields after the kind):
//   run 1 EPOCH DATE TIME               the run began (DATE as 2026-12-20, TIME as 14:05)
//   source TYPED                        the source folder as typed
//   temp HOST                           C:\TEMP's host folder, which the run locks
//   process PID IDENTITY                the process of the run (platform/process_identity.h)
//   kept ROLE DOS HOST NAME|absent      a file the run rewrites (listing, list, work), as it was
//   cost-before DOS HOST absent | DOS HOST present SIZE KEPT SHA CUT   the cost file before the run: its
//                                      first KEPT bytes (before any end-of-file mark that an append
//                                      cuts) with their SHA-256, and the CUT bytes from the mark on
//   copy-intended SEQ NAME DESTINATION AREA SOURCE-HOST DOS HOST SIZE SHA|later KEPT|none KEPT-STAMP
//                                      before the COPY; SHA when the upload was hashed already
//   copy-done SEQ SHA|unknown [AS] | copy-failed SEQ   after the COPY, as the interpreter reported
//                                      it; the upload's SHA-256, hashed while the COPY ran, and the
//                                      plain name AS that COPY gave the copy in place of an alias
//   cost SEQ NAME COST SIZE SHA         a cost appended; the cost file's size and hash after it
//   work-line SEQ LINE                  the work-file line that the review is about to write for
//                                      copy SEQ (the last one of a SEQ counts)
//   end STATUS ROLE=SHA...              the run ended; what each rewritten file holds
//   undo-start / undone KEY / undo-end complete|partial     written by --undo
//
// A step's record goes to the disk before the step (an intention, checked on undo) or after it (a
// fact); nothing here ever changes what the run itself does: when the journal cannot be written,
// the run goes on without it.
#pragma once

#include <cstdint>
#include <optional>

#include <string>

#include "console/text.h"
#include "platform/command_report.h"

namespace quilldock {

// The time of the run, before it starts.
void start_run_journal();
// Opens this run's journal with the source folder typed; the run writes no file before this.
void journal_source_directory();
// Keeps the listing, the file list, the work file and the cost file's end before the run rewrites them.
void journal_files_before_scan();
// Around the COPY of the file under review to the destination typed. `copied`: the review takes
// the file as copied; `reported` is the copy as the interpreter reported it, or nullptr when it
// reported none (an interpreter not ours: the journal then follows no copy of the run, and says
// so at its end).
void journal_copy_about_to_run(const console::Text& destination, float area_number);
void journal_copy_ran(bool copied, const platform::ReportRecord* reported);
void journal_cost_added(float cost);
void end_run_journal(int exit_status);
// After the run: why the journal could not record it whole, or "" when it did (or when there is
// no state folder to keep one in).
std::string run_journal_fault();

// "Same content as NEWGAME.ZIP, added to D:\GAMES on 2026-12-20" when an earlier run that is
// not taken back added a file of the same size and SHA-256 as the file under review; else "".
console::Text duplicate_notice();

}  // namespace quilldock
