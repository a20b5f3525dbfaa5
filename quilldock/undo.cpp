#include "quilldock/undo.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "console/environment.h"
#include "console/program.h"
#include "dosfs/drives.h"
#include "platform/file_service.h"
#include "platform/process_identity.h"
#include "quilldock/host_files.h"
#include "quilldock/journal_store.h"
#include "quilldock/sha256.h"
#include "quilldock/undo_bounds.h"

namespace quilldock {

namespace fs = std::filesystem;
using platform::FileStamp;

namespace {

enum class Found {
  as_run_left,  // the step is to be taken back
  taken_back,   // it already is (or never happened)
  conflict,     // something else changed it since
};

struct UndoStep {
  std::string key;
  Found found = Found::conflict;
  std::string what;                 // the DOS name and host path of what the step concerns
  std::string done;                 // what taking it back does, for the report
  std::string conflict;             // why it cannot be taken back
  std::function<bool()> take_back;  // nothing on the disk before it starts
  bool forced = false;              // --force takes it back despite its conflict
};

std::optional<FileStamp> stamp_of(const fs::path& path) { return platform::stamp_of(host_files(), path); }

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(const fs::path& path) {
  auto read = host_files().read_file(path);
  if (!read.ok()) return std::nullopt;
  return std::move(read.value);
}

// True when something (a file, a folder, a link) stands there.
bool something_at(const fs::path& path) { return host_files().lstat(path).ok(); }

bool remove_durably(const fs::path& path) { return host_files().remove_file(path).ok(); }

std::string named(const std::string& dos, const std::string& host) {
  return (dos.empty() ? std::string("(no DOS name)") : dos) + " (" + host + ")";
}

bool holds(const fs::path& path, std::uint64_t size, const std::string& sha) {
  auto stamp = stamp_of(path);
  if (!stamp || stamp->size != size) return false;
  auto digest = digest_of_file(path);
  return digest && digest->sha256 == sha;
}

bool stamp_matches(const std::optional<FileStamp>& stamp, const std::string& recorded) {
  if (!stamp) return false;
  return stamp_text(*stamp) == recorded;
}

bool same_content(const fs::path& a, const fs::path& b) {
  auto a_stamp = stamp_of(a);
  auto b_stamp = stamp_of(b);
  if (!a_stamp || !b_stamp || a_stamp->size != b_stamp->size) return false;
  auto a_digest = digest_of_file(a);
  auto b_digest = digest_of_file(b);
  return a_digest && b_digest && a_digest->sha256 == b_digest->sha256;
}

// A copy: removed, or the file it replaced put back. `confirmed` when the run recorded the copy as
// made, `failed` when it recorded that the copy was not made; `undo_started` when an undo of the
// run began before (and may have taken it back already).
//  `made_sha` is the copy's SHA-256 from its "copy-done" record ("" when there is none).
UndoStep copy_step(const StoredRun& run, const JournalRecord& intended, bool confirmed, bool failed,
                   const std::string& made_sha, bool undo_started) {
  UndoStep step;
  step.key = "copy:" + intended.field(0);
  fs::path target = intended.field(6);
  std::uint64_t size = intended.count_field(7);
  // The hash made during the copy, or before it; without one (a run killed during the copy) the
  // copy is checked against the upload it was made from.
  std::string sha = is_sha256(made_sha) ? made_sha : intended.field(8);
  if (!is_sha256(sha)) {
    auto upload = digest_of_file(intended.field(4));
    sha = upload && upload->size == size ? upload->sha256 : "";
  }
  bool had_earlier = intended.field(9) != "none";
  fs::path kept = run.folder / intended.field(9);
  step.what = named(intended.field(5), target.string());
  auto target_stamp = stamp_of(target);

  if (failed) {
    // The destination did not show the copy (COPY leaves no partial file): nothing to take back.
    // A kept file that the run could not remove after it goes now.
    step.found = Found::taken_back;
    if (had_earlier && something_at(kept)) step.take_back = [kept] { return remove_durably(kept); };
    return step;
  }

  if (had_earlier) {
    auto kept_stamp = stamp_of(kept);
    bool kept_sound = stamp_matches(kept_stamp, intended.field(10));
    step.done = "Put back the earlier " + step.what;
    step.take_back = [kept, target] { return host_files().put_back_file(kept, target).ok(); };
    if (kept_sound && target_stamp && target_stamp->inode == kept_stamp->inode &&
        target_stamp->device == kept_stamp->device) {
      // The copy never replaced it: only the kept link goes.
      step.found = Found::taken_back;
      step.take_back = [kept] { return remove_durably(kept); };
    } else if (!kept_stamp && stamp_matches(target_stamp, intended.field(10))) {
      step.found = Found::taken_back;  // renamed back already
      step.take_back = nullptr;
    } else if (kept_sound && same_content(kept, target)) {
      step.found = Found::taken_back;  // copied back already, across file systems
      step.take_back = nullptr;
    } else if (!kept_sound) {
      step.conflict =
          "the earlier file that the copy replaced, kept as " + kept.string() + ", is changed or gone";
    } else if (!target_stamp) {
      step.conflict = "the copy is gone";
    } else if (!holds(target, size, sha)) {
      step.conflict = "the copy was changed since the run";
    } else {
      step.found = Found::as_run_left;
    }
    return step;
  }

  if (!target_stamp && something_at(target)) {
    step.conflict = "something that is no file stands where the copy was";
  } else if (!target_stamp) {
    // Never made, or already removed by an undo broken off; else someone removed it.
    if (!confirmed || undo_started) step.found = Found::taken_back;
    step.conflict = "the copy is gone";
  } else if (!holds(target, size, sha)) {
    step.conflict = "the copy was changed since the run";
  } else {
    step.found = Found::as_run_left;
  }
  step.done = "Removed " + step.what;
  step.take_back = [target] { return remove_durably(target); };
  if (step.found == Found::taken_back) step.take_back = nullptr;
  return step;
}

// A file that the run rewrote (the listing, the file list, the work file): put back as it was.
UndoStep rewritten_step(const StoredRun& run, const JournalRecord& kept_record, const std::string& after_sha,
                        const std::optional<std::string>& work_lines) {
  UndoStep step;
  step.key = "file:" + kept_record.field(0);
  fs::path host = kept_record.field(2);
  step.what = named(kept_record.field(1), host.string());
  bool was_absent = kept_record.field(3) == "absent";
  std::optional<std::string> earlier;
  if (!was_absent) earlier = read_whole_file(run.folder / kept_record.field(3));
  auto now = read_whole_file(host);
  std::optional<std::string> now_sha;
  if (now) now_sha = sha256_hex(*now);

  if (!was_absent && !earlier) {
    step.conflict =
        "its earlier content, kept in " + (run.folder / kept_record.field(3)).string() + ", is gone";
  } else if (was_absent ? !now : (now && *now == *earlier)) {
    step.found = Found::taken_back;
  } else if (after_sha.empty() && kept_record.field(0) == "work" && work_lines) {
    // A run broken off left the work file holding the start of the lines it was writing (the
    // console writes a channel's bytes in blocks): anything else was written by someone else.
    if (now && work_lines->starts_with(*now))
      step.found = Found::as_run_left;
    else
      step.conflict = "it was changed since the run";
  } else if (after_sha.empty() || (now_sha ? *now_sha : "absent") == after_sha) {
    step.found = Found::as_run_left;  // a run broken off has no record of its end: its own file
  } else {
    step.conflict = "it was changed since the run";
  }
  if (was_absent) {
    step.done = "Removed " + step.what + ", which the run made";
    step.take_back = [host] { return remove_durably(host); };
  } else {
    step.done = "Put back the earlier " + step.what;
    std::string bytes = earlier.value_or("");
    step.take_back = [host, bytes] { return host_files().replace_file(host, bytes).ok(); };
  }
  if (step.found == Found::taken_back) step.take_back = nullptr;
  return step;
}

// The cost file: cut back to its length before the run when its first part is as it was then.
// `last_cost` is the file's size and hash after the run's last cost, when one was recorded; a run
// that was broken off may have appended a cost whose record never reached the disk.
UndoStep cost_step(const JournalRecord& before, const std::optional<JournalRecord>& last_cost, bool run_ended,
                   bool undo_started) {
  UndoStep step;
  step.key = "cost";
  fs::path host = before.field(1);
  step.what = named(before.field(0), host.string());
  bool existed = before.field(2) == "present";
  std::uint64_t length = before.count_field(3);
  std::uint64_t prefix = before.count_field(4);
  const std::string& prefix_sha = before.field(5);
  const std::string& tail = before.field(6);
  auto now = read_whole_file(host);

  bool first_part_kept = existed && now && now->size() >= prefix &&
                         sha256_hex(std::string_view(*now).substr(0, prefix)) == prefix_sha;
  bool as_before = existed ? (first_part_kept && now->substr(prefix) == tail) : !now;
  bool as_left = now && last_cost && std::to_string(now->size()) == last_cost->field(3) &&
                 sha256_hex(*now) == last_cost->field(4);
  // A cut that an undo broke off leaves the first part and the start of the earlier end.
  bool cut_broken_off = undo_started && first_part_kept && tail.starts_with(now->substr(prefix));
  if (as_before) {
    step.found = Found::taken_back;
  } else if (as_left || cut_broken_off || (!run_ended && (existed ? first_part_kept : now.has_value()))) {
    step.found = Found::as_run_left;
  } else {
    step.conflict = now ? "it was rewritten since the run (by TOLLSUM?)" : "it is gone";
    // The first part as it was before the run: --force may cut back to it.
    step.forced = first_part_kept;
  }
  if (existed) {
    step.done = "Cut " + step.what + " back to its " + std::to_string(length) + " bytes before the run";
    step.take_back = [host, prefix, tail] { return host_files().cut_file(host, prefix, tail).ok(); };
  } else {
    step.done = "Removed " + step.what + ", which the run made";
    step.take_back = [host] { return remove_durably(host); };
  }
  if (step.found == Found::taken_back) step.take_back = nullptr;
  return step;
}

// What --undo would do, step by step, for --dry-run; the status it would end with.
int list_dry_run(const std::vector<UndoStep>& steps, bool damaged, std::string& report) {
  int left = 0;
  for (const UndoStep& step : steps) {
    bool take = step.found == Found::as_run_left || (step.found == Found::conflict && step.forced);
    if (step.found == Found::conflict && !take) {
      report += "Would leave as it is: " + step.what + "\n";
      ++left;
    } else if (take) {
      // "Removed X" is "Would remove X", and so on.
      std::string would = step.done;
      for (auto [done, to_do] : {std::pair<std::string_view, std::string_view>{"Removed ", "remove "},
                                 {"Put back ", "put back "},
                                 {"Cut ", "cut "}})
        if (would.starts_with(done)) would = std::string(to_do) + would.substr(done.size());
      report += "Would " + would + "\n";
    }
  }
  bool whole = left == 0 && !damaged;
  report += whole ? "quilldock --undo would take the run back.\n"
                  : "quilldock --undo would take the run back in part.\n";
  return whole ? 0 : 1;
}

// The process of a run that has written no end and is still there, whose files are its own until
// it ends; "" when there is none.
std::string process_still_running(const StoredRun& run) {
  for (const JournalRecord& r : run.records)
    if (r.kind == "end") return "";
  for (const JournalRecord& r : run.records)
    if (r.kind == "process" &&
        platform::process_still_there(static_cast<pid_t>(r.count_field(0)), r.field(1)))
      return r.field(0);
  return "";
}

// Moves the damaged lines and all after them from the run's steps file to steps.damaged.
bool set_aside_damage(const StoredRun& run) {
  std::optional<std::string> bytes = read_whole_file(run.steps_file());
  if (!bytes || bytes->size() < run.sound_bytes) return false;
  return host_files().replace_file(run.folder / "steps.damaged", bytes->substr(run.sound_bytes)).ok() &&
         host_files().cut_file(run.steps_file(), run.sound_bytes, "").ok();
}

}  // namespace

int undo_last_run(bool force, bool dry_run, std::string& report) {
  // The undo rewrites C:\TEMP's files as a run does: never while a run holds the folder. A dry
  // run changes nothing, not even the lock file.
  std::unique_ptr<platform::FolderLock> lock = dry_run ? nullptr : console::lock_work_folder();
  if (lock && lock->held_by_another()) {
    report += console::work_folder_holder(*lock) + "; nothing was taken back.\n";
    return console::work_folder_held_status;
  }
  auto folder = journal_folder();
  std::vector<StoredRun> runs;
  if (folder) {
    if (std::string refusal = journal_refusal(*folder); !refusal.empty()) {
      report += "The journal is not this user's own: " + refusal + "; nothing was taken back.\n";
      return 1;
    }
    runs = stored_runs(*folder);
  }
  const StoredRun* run = nullptr;
  for (auto it = runs.rbegin(); it != runs.rend() && !run; ++it) {
    bool taken_back = false;
    for (const JournalRecord& r : it->records) taken_back = taken_back || r.kind == "undo-end";
    if (!taken_back) run = &*it;
  }
  if (!run) {
    report += "No run in the journal is left to take back.\n";
    return 1;
  }

  if (std::string fault = record_out_of_bounds(*run); !fault.empty()) {
    report += "The journal of run " + std::to_string(run->number) +
              " reaches past what the run could have written: " + fault + "; nothing was taken back.\n";
    return 1;
  }

  const std::string run_named = "run " + std::to_string(run->number);
  if (std::string process = process_still_running(*run); !process.empty()) {
    report += "Run " + std::to_string(run->number) + " is still going (process " + process +
              "); nothing was taken back.\n";
    return console::work_folder_held_status;
  }
  // The C:\TEMP that the run locked, whatever C: names now.
  std::unique_ptr<platform::FolderLock> run_lock;
  dosfs::Resolution current_temp = console::environment().drives().resolve("C:\\TEMP");
  if (auto temp = temp_folder_of(*run); !dry_run && temp &&
                                        (current_temp.status != dosfs::Resolve::found ||
                                         !platform::is_same_entry(host_files(), *temp, current_temp.host))) {
    run_lock = host_files().lock_folder(*temp);
    if (run_lock->held_by_another()) {
      report += console::work_folder_holder(*run_lock) + " of " + run_named + " (" + temp->string() +
                "); nothing was taken back.\n";
      return console::work_folder_held_status;
    }
  }
  if (run->damaged_line > 0) {
    std::string damage = "The journal of " + run_named + " is damaged at line " +
                         std::to_string(run->damaged_line) +
                         ": whole lines follow a bad one, so it proves only the steps before it";
    if (!force) {
      report +=
          damage + ". Nothing was taken back; quilldock --undo --force takes back what those steps prove.\n";
      return 1;
    }
    // The damaged part is set aside first, so that the undo's own records follow the lines read.
    if (dry_run) {
      report += damage + "; it would move the lines from there on to " +
                (run->folder / "steps.damaged").string() + ".\n";
    } else if (!set_aside_damage(*run)) {
      report += damage + ", and it cannot be set aside; nothing was changed.\n";
      return 1;
    } else {
      report += damage + "; the lines from there on are kept in " + (run->folder / "steps.damaged").string() +
                ".\n";
    }
  }

  // The steps in the order they are taken back: the cost file, the copies newest first, then the
  // files that the run rewrote.
  std::vector<std::string> undone;
  std::map<std::string, std::string> after;  // role to its SHA-256 at the run's end
  std::optional<JournalRecord> cost_before;
  std::optional<JournalRecord> last_cost;
  std::vector<JournalRecord> copies;
  std::map<std::string, std::string> made_sha;     // the copies the run recorded as made, with their hash
  std::vector<std::string> not_made;               // and as not made
  std::map<std::uint64_t, std::string> work_line;  // copy to the work-file line written for it
  bool lines_recorded = false;  // a journal that records "temp" records its work-file lines too
  std::vector<JournalRecord> rewritten;
  std::string source;
  bool run_ended = false;
  bool undo_started = false;
  for (const JournalRecord& r : run->records) {
    if (r.kind == "undo-start") undo_started = true;
    if (r.kind == "source") source = r.field(0);
    if (r.kind == "undone") undone.push_back(r.field(0));
    if (r.kind == "cost-before") cost_before = r;
    if (r.kind == "cost") last_cost = r;
    if (r.kind == "copy-intended") copies.push_back(r);
    if (r.kind == "copy-done") made_sha[r.field(0)] = r.field(1);
    if (r.kind == "copy-failed") not_made.push_back(r.field(0));
    if (r.kind == "work-line") work_line[r.count_field(0)] = r.field(1);
    if (r.kind == "temp") lines_recorded = true;
    if (r.kind == "kept") rewritten.push_back(r);
    if (r.kind == "end") {
      run_ended = true;
      for (std::size_t i = 1; i < r.fields.size(); ++i) {
        std::size_t equals = r.fields[i].find('=');
        if (equals != std::string::npos)
          after[r.fields[i].substr(0, equals)] = r.fields[i].substr(equals + 1);
      }
    }
  }
  std::vector<UndoStep> steps;
  // A run that ended without a cost left the cost file alone: whatever it holds now is not its own.
  if (cost_before && (last_cost || !run_ended))
    steps.push_back(cost_step(*cost_before, last_cost, run_ended, undo_started));
  for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
    auto made = made_sha.find(it->field(0));
    bool confirmed = made != made_sha.end();
    bool failed = std::find(not_made.begin(), not_made.end(), it->field(0)) != not_made.end();
    steps.push_back(copy_step(*run, *it, confirmed, failed, confirmed ? made->second : "", undo_started));
  }
  std::optional<std::string> work_lines;
  if (lines_recorded) {
    work_lines.emplace();
    for (const auto& [seq, line] : work_line) *work_lines += line;
  }
  for (auto it = rewritten.rbegin(); it != rewritten.rend(); ++it)
    steps.push_back(rewritten_step(*run, *it, after[it->field(0)], work_lines));

  // What an undo broken off took back already is done with.
  std::erase_if(steps, [&](const UndoStep& step) {
    return std::find(undone.begin(), undone.end(), step.key) != undone.end();
  });
  report += std::string(dry_run ? "What taking back run " : "Taking back run ") +
            std::to_string(run->number) + " of " + run->when() + " (source " +
            (source.empty() ? "not given" : source) + ")" +
            (dry_run ? " would do; nothing is changed now" : "") + ":\n";
  int conflicts = 0;
  for (const UndoStep& step : steps) {
    if (step.found == Found::conflict) {
      report += "Conflict: " + step.what + ": " + step.conflict + "\n";
      ++conflicts;
    }
  }
  if (conflicts > 0 && !force) {
    report +=
        dry_run ? "quilldock --undo would change nothing; with --force it would take back the rest and leave "
                  "these.\n"
                : "Nothing was changed. quilldock --undo --force takes back the rest and leaves these.\n";
    return 1;
  }
  if (dry_run) return list_dry_run(steps, run->damaged_line > 0, report);

  JournalFile journal;
  if (!journal.open(run->steps_file()) ||
      !journal.append({"undo-start", {std::to_string(std::time(nullptr))}})) {
    report += "The journal " + run->steps_file().string() + " cannot be written; nothing was changed.\n";
    return 1;
  }
  int left = 0;    // conflicts that --force leaves as they are
  int failed = 0;  // steps the host refused: a later undo tries them again
  for (UndoStep& step : steps) {
    bool take = step.found == Found::as_run_left || (step.found == Found::conflict && step.forced);
    if (step.found == Found::conflict && !take) {
      report += "Left as it is: " + step.what + "\n";
      ++left;
      continue;
    }
    if (take || step.take_back) {
      if (step.take_back && !step.take_back()) {
        report += "Could not take back: " + step.what + "\n";
        ++failed;
        continue;
      }
      if (take) report += step.done + "\n";
    }
    if (!journal.append({"undone", {step.key}})) {
      report += "The journal cannot be written; quilldock --undo finishes the rest.\n";
      return 1;
    }
  }
  if (failed > 0) {
    report += "The run is taken back in part; quilldock --undo tries the rest again.\n";
    return 1;
  }
  // What the damaged lines held is not known: the run is taken back only as far as its journal goes.
  bool whole = left == 0 && run->damaged_line == 0;
  journal.append({"undo-end", {whole ? "complete" : "partial"}});
  if (run->damaged_line > 0 && left == 0)
    report += "The run is taken back as far as its journal goes.\n";
  else
    report += whole ? "The run is taken back.\n" : "The run is taken back in part.\n";
  return whole ? 0 : 1;
}

}  // namespace quilldock
