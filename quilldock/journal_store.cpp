#include "quilldock/journal_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/state_folder.h"

namespace quilldock {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view run_prefix = "run-";
// Eighteen digits: no run number grows past what a folder name of run_number_of holds.
constexpr RunNumber last_run_number = 999'999'999'999'999'999;

std::string padded_number(RunNumber number) {
  char text[24];
  std::snprintf(text, sizeof text, "%06lld", static_cast<long long>(number));
  return text;
}

std::string run_folder_name(RunNumber number) { return std::string(run_prefix) + padded_number(number); }

// The number of a run's folder: "run-" and at least six digits, as run_folder_name writes it, so
// that one number has one folder name. Of any length, up to the largest number.
std::optional<RunNumber> run_number_of(const std::string& name) {
  if (!name.starts_with(run_prefix)) return std::nullopt;
  std::string digits = name.substr(run_prefix.size());
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  RunNumber number = std::stoll(digits);
  if (number < 1 || run_folder_name(number) != name) return std::nullopt;
  return number;
}

}  // namespace

std::optional<fs::path> journal_folder() {
  std::optional<fs::path> state = platform::state_folder();
  if (!state) return std::nullopt;
  return *state / "journal";
}

const JournalRecord& StoredRun::start() const {
  static const JournalRecord none;
  return !records.empty() && records.front().kind == "run" ? records.front() : none;
}

std::string StoredRun::when() const {
  if (start().fields.empty()) return "(time unknown)";
  return start().field(2) + " " + start().field(3);
}

std::string journal_refusal(const fs::path& journal) {
  platform::FileService& files = host_files();
  for (const fs::path& folder : {journal.parent_path(), journal})
    if (std::string refusal = platform::foreign_entry(files, folder, true); !refusal.empty()) return refusal;
  for (const auto& [number, folder] : stored_run_folders(journal)) {
    for (const fs::path& entry : {folder, folder / "steps"})
      if (std::string refusal = platform::foreign_entry(files, entry, false); !refusal.empty())
        return refusal;
  }
  return "";
}

std::vector<std::pair<RunNumber, fs::path>> stored_run_folders(const fs::path& journal) {
  std::vector<std::pair<RunNumber, fs::path>> folders;
  for (const std::string& name : host_files().list_folder(journal).value)
    if (auto number = run_number_of(name)) folders.emplace_back(*number, journal / name);
  std::sort(folders.begin(), folders.end());
  return folders;
}

std::optional<StoredRun> read_stored_run(RunNumber number, const fs::path& folder) {
  StoredRun run{number, folder, {}};
  DecodedJournal steps = read_decoded_journal(run.steps_file());
  run.records = std::move(steps.records);
  run.damaged_line = steps.damaged_line;
  run.sound_bytes = steps.sound_bytes;
  // A folder whose first record never reached the disk holds no run, unless damage took it.
  if ((!run.records.empty() && run.records.front().kind == "run") || run.damaged_line > 0) return run;
  return std::nullopt;
}

std::vector<StoredRun> stored_runs(const fs::path& journal) {
  std::vector<StoredRun> runs;
  for (const auto& [number, folder] : stored_run_folders(journal))
    if (auto run = read_stored_run(number, folder)) runs.push_back(std::move(*run));
  return runs;
}

std::optional<StoredRun> make_run_folder(const fs::path& journal) {
  platform::FileService& files = host_files();
  if (!files.make_own_folder(journal.parent_path()).ok() || !files.make_own_folder(journal).ok())
    return std::nullopt;
  auto folders = stored_run_folders(journal);
  if (!folders.empty() && folders.back().first > last_run_number - 100) return std::nullopt;
  RunNumber number = folders.empty() ? 1 : folders.back().first + 1;
  // Two runs starting at once both try a number; the one that makes the folder has it.
  for (int attempt = 0; attempt < 100; ++attempt, ++number) {
    fs::path folder = journal / run_folder_name(number);
    platform::Result<bool> made = files.make_new_folder(folder);
    if (!made.ok()) return std::nullopt;
    if (made.value) return StoredRun{number, folder, {}};
  }
  return std::nullopt;
}

void remove_old_runs(const fs::path& journal, int keep) {
  auto folders = stored_run_folders(journal);
  for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < folders.size(); ++i)
    host_files().remove_tree(folders[i].second);
}

std::string stamp_text(const platform::FileStamp& stamp) {
  return std::to_string(stamp.size) + ":" + std::to_string(stamp.modified_ns) + ":" +
         std::to_string(stamp.inode);
}

std::uint64_t journal_space(const fs::path& journal) {
  std::uint64_t bytes = 0;
  for (const std::string& name : host_files().list_folder(journal).value) {
    auto entry = host_files().lstat(journal / name);
    if (!entry.ok()) continue;
    if (entry.value.kind == platform::HostEntry::Kind::directory)
      bytes += journal_space(journal / name);
    else if (auto file = platform::stamp_of(host_files(), journal / name))
      bytes += file->size;
  }
  return bytes;
}

}  // namespace quilldock
