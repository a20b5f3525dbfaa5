// Where the journal of the runs lives, and the runs it holds.
//
// ${XDG_STATE_HOME:-$HOME/.local/state}/quilldock/journal/ holds one folder a run, run-000001,
// run-000002, ... (run-1000000 after run-999999): its steps file (run_journal.h) and the files kept to take
// the run back. Only the newest `kept_runs` folders are kept; a new run removes the older ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_service.h"
#include "quilldock/run_journal.h"

namespace quilldock {

constexpr int kept_runs = 30;

// The journal folder in the state folder (platform/state_folder.h); nothing without one.
std::optional<std::filesystem::path> journal_folder();

// A run's number: 1 for the journal's first, one more for each new run, of any length.
using RunNumber = std::int64_t;

struct StoredRun {
  RunNumber number = 0;
  std::filesystem::path folder;
  std::vector<JournalRecord> records;
  // Where its steps file is damaged (run_journal.h): the bad line, with sound lines after it, and
  // the bytes of the whole lines before it; 0 when it is not.
  std::size_t damaged_line = 0;
  std::size_t sound_bytes = 0;

  std::filesystem::path steps_file() const { return folder / "steps"; }
  // The run's first record, which says when it began (an empty one when damage took it).
  const JournalRecord& start() const;
  // "2026-12-20 14:05", or "(time unknown)".
  std::string when() const;
};

// Why the journal cannot be trusted as this user's own, or "" when it can (or there is none): the
// state folder, the journal folder, a run's folder or steps file belongs to another user or may
// be written by others. Nothing is read from, or done on the strength of, such a journal.
std::string journal_refusal(const std::filesystem::path& journal);

// The runs in the journal, oldest first.
std::vector<StoredRun> stored_runs(const std::filesystem::path& journal);

// The same one at a time, so that a reader of every run holds one in memory: the run folders,
// oldest first, and the run that one holds (nothing when it holds none).
std::vector<std::pair<RunNumber, std::filesystem::path>> stored_run_folders(
    const std::filesystem::path& journal);
std::optional<StoredRun> read_stored_run(RunNumber number, const std::filesystem::path& folder);

// Makes the next run's folder (the state and journal folders too, for this user alone, when they
// are missing); nothing when the host refuses.
std::optional<StoredRun> make_run_folder(const std::filesystem::path& journal);

// Removes the oldest runs so that at most `keep` stay.
void remove_old_runs(const std::filesystem::path& journal, int keep);

// A file's stamp as the journal records it, SIZE:MODIFIED_NS:INODE, to tell on undo whether a
// kept file is still the one the run kept.
std::string stamp_text(const platform::FileStamp& stamp);

// The bytes of every file in the journal (a kept file that shares its disk space with a file on
// a drive counts in full).
std::uint64_t journal_space(const std::filesystem::path& journal);

}  // namespace quilldock
