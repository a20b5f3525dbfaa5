// A board for the journal's tests: drives that hold what a board holds between runs, and the
// replies of a run on it that adds two files (one of them replaces a file) with costs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "quilldock/run_journal.h"
#include "testing/temp_drives.h"

namespace tests {

// An earlier listing, file list, work file and cost file (ended by an end-of-file mark that the
// append cuts away), and a file in D:\GAMES that the run's copy replaces.
void make_board(const test_support::TempDrives& drives);

// NEW.TXT and SAME.TXT to D:\GAMES with costs, SKIP.TXT not added.
extern const std::string board_replies;

// The steps file of the journal's run N on these drives.
std::filesystem::path steps_file(const test_support::TempDrives& drives, int run = 1);

// A steps file's records, and a steps file written from records (with sound check digits).
std::vector<quilldock::JournalRecord> read_steps(const std::filesystem::path& steps);
void write_steps(const std::filesystem::path& steps, const std::vector<quilldock::JournalRecord>& records);

}  // namespace tests
