// What --undo may change on the strength of a run's journal: only what that run could have
// written. C:\TEMP's four files in the run's own C:\TEMP folder, its copies where their records
// name them, and its kept files inside its own folder. Every record is checked before the undo
// changes anything; a record that reaches past these bounds is damage, and the undo refuses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "quilldock/journal_store.h"

namespace quilldock {

// The host folder that was C:\TEMP for the run: its "temp" record, or for a journal written
// before that record, the folder that its C:\TEMP files' records name; nothing when it has none.
std::optional<std::filesystem::path> temp_folder_of(const StoredRun& run);

// Why a record of the run reaches past what the run could have written ("" when none does).
std::string record_out_of_bounds(const StoredRun& run);

}  // namespace quilldock
