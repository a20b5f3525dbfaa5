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
//   copy-done SEQ SHA|unknown | copy-failed SEQ   after the COPY, as the destination showed it;
//                                      the upload's SHA-256, hashed while the COPY ran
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

namespace quilldock {

// The time of the run, before it starts.
void start_run_journal();
// Opens this run's journal with the source folder typed; the run writes no file before this.
void journal_source_directory();
// Keeps the listing, the file list, the work file and the cost file's end before the run rewrites them.
void journal_files_before_scan();
// What the journal found of the upload just before its COPY: its full DOS name, and its size as
// an open of it for reading found it and a read to its end confirmed, so that the review need
// not look at it again.
struct UploadRead {
  console::Text dos_path;
  std::int64_t size = 0;
};
// Around the COPY of the file under review to the destination typed. Nothing when the journal did
// not open and read the upload itself just now.
std::optional<UploadRead> journal_copy_about_to_run(const console::Text& destination, float area_number);
// `copied`: the review found the copy in place (a copy the journal could not follow is a fault).
void journal_copy_ran(bool copied);
void journal_cost_added(float cost);
void end_run_journal(int exit_status);
// After the run: why the journal could not record it whole, or "" when it did (or when there is
// no state folder to keep one in).
std::string run_journal_fault();

// "Same content as NEWGAME.ZIP, added to D:\GAMES on 2026-12-20" when an earlier run that is
// not taken back added a file of the same size and SHA-256 as the file under review; else "".
console::Text duplicate_notice();

}  // namespace quilldock
