#include "quilldock/run_history.h"

#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "quilldock/journal_store.h"

namespace quilldock {

namespace {

// The latest matching record wins, so the defaults stand for records that never came: without
// "end" a run reads "broken off", and "undo-start" without "undo-end" reads "being taken back".
std::string state_of(const std::vector<JournalRecord>& records) {
  std::string state = "broken off";
  std::string taken_back = "not taken back";
  for (const JournalRecord& r : records) {
    if (r.kind == "end") state = r.field(0) == "0" ? "ended normally" : "ended with status " + r.field(0);
    if (r.kind == "undo-start") taken_back = "being taken back";
    if (r.kind == "undo-end") taken_back = r.field(0) == "complete" ? "taken back" : "taken back in part";
  }
  return state + ", " + taken_back;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The upload's long host name when the DOS name is an alias of it, as the review shows it; empty
// for an 8.3 name, which is its own host name's. A line feed in it is its glyph: one line a name.
std::string name_behind_alias(const std::string& dos_name, const std::string& source_host) {
  if (dos_name.find('~') == std::string::npos) return "";
  std::string host = std::filesystem::path(source_host).filename().string();
  if (platform::upper_ascii(host) == dos_name) return "";
  std::string shown;
  for (char c : host) {
    if (c == '\n')
      platform::append_glyph_utf8(shown, '\n');
    else
      shown += c;
  }
  return shown;
}

}  // namespace

int run_history(std::string& text) {
  auto folder = journal_folder();
  if (!folder) {
    text += "No journal: neither XDG_STATE_HOME nor HOME is set.\n";
    return 0;
  }
  if (std::string refusal = journal_refusal(*folder); !refusal.empty()) {
    text += "The journal is not this user's own: " + refusal + "; it is not read.\n";
    return 1;
  }
  // One run in memory at a time, newest first; each in one pass over its records (and one over
  // its costs), however many copies it made.
  auto folders = stored_run_folders(*folder);
  std::size_t listed = 0;
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    std::optional<StoredRun> run = read_stored_run(it->first, it->second);
    if (!run) continue;
    ++listed;
    const std::vector<JournalRecord>& records = run->records;
    std::string source = "(none given)";
    std::unordered_map<std::string, std::string> costs;  // a copy's costs, as the line shows them
    for (const JournalRecord& r : records) {
      if (r.kind == "source") source = r.field(0);
      if (r.kind == "cost") costs[r.field(0)] += ", cost" + r.field(2);
    }
    text += "Run " + std::to_string(run->number) + "  " + run->when() + "  from " + source + "  " +
            state_of(records) + "\n";
    if (run->damaged_line > 0)
      text += "  its journal is damaged at line " + std::to_string(run->damaged_line) +
              ": only the steps before it are known\n";

    // Each confirmed copy, with the cost entered after it.
    std::unordered_map<std::string, std::vector<const JournalRecord*>> intended;
    int added = 0;
    for (const JournalRecord& r : records) {
      if (r.kind == "copy-intended") intended[r.field(0)].push_back(&r);
      if (r.kind != "copy-done") continue;
      auto found = intended.find(r.field(0));
      if (found == intended.end()) continue;
      for (const JournalRecord* copy : found->second) {
        text += "  " + padded(copy->field(1), 13) + "to " + copy->field(2) + ", area" + copy->field(3);
        if (!r.field(2).empty()) text += ", as " + r.field(2);
        if (auto cost = costs.find(copy->field(0)); cost != costs.end()) text += cost->second;
        text += "\n";
        if (std::string host = name_behind_alias(copy->field(1), copy->field(4)); !host.empty())
          text += "  = " + host + "\n";
        ++added;
      }
    }
    if (added == 0) text += "  no file added\n";
  }
  if (listed == 0) text += "No run in the journal.\n";
  text += "The journal " + folder->string() + " holds " + std::to_string(listed) + " run" +
          (listed == 1 ? "" : "s") + " in " + std::to_string(journal_space(*folder)) +
          " bytes; it keeps the newest " + std::to_string(kept_runs) + ".\n";
  return 0;
}

}  // namespace quilldock
