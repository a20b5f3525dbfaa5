#include "quilldock/run_history.h"

#include <vector>

#include "quilldock/journal_store.h"

namespace quilldock {

namespace {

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
  std::vector<StoredRun> runs = stored_runs(*folder);
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    const std::vector<JournalRecord>& records = it->records;
    std::string source = "(none given)";
    for (const JournalRecord& r : records)
      if (r.kind == "source") source = r.field(0);
    text += "Run " + std::to_string(it->number) + "  " + it->when() + "  from " + source + "  " +
            state_of(records) + "\n";
    if (it->damaged_line > 0)
      text += "  its journal is damaged at line " + std::to_string(it->damaged_line) +
              ": only the steps before it are known\n";

    // Each confirmed copy, with the cost entered after it.
    std::vector<JournalRecord> intended;
    int added = 0;
    for (const JournalRecord& r : records) {
      if (r.kind == "copy-intended") intended.push_back(r);
      if (r.kind == "copy-done") {
        for (const JournalRecord& copy : intended) {
          if (copy.field(0) != r.field(0)) continue;
          std::string line =
              "  " + padded(copy.field(1), 13) + "to " + copy.field(2) + ", area" + copy.field(3);
          if (!r.field(2).empty()) line += ", as " + r.field(2);
          for (const JournalRecord& cost : records)
            if (cost.kind == "cost" && cost.field(0) == copy.field(0)) line += ", cost" + cost.field(2);
          text += line + "\n";
          ++added;
        }
      }
    }
    if (added == 0) text += "  no file added\n";
  }
  if (runs.empty()) text += "No run in the journal.\n";
  text += "The journal " + folder->string() + " holds " + std::to_string(runs.size()) + " run" +
          (runs.size() == 1 ? "" : "s") + " in " + std::to_string(journal_space(*folder)) +
          " bytes; it keeps the newest " + std::to_string(kept_runs) + ".\n";
  return 0;
}

}  // namespace quilldock
