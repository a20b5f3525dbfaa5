#include "quilldock/run_steps.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/channels.h"
#include "console/commands.h"
#include "console/environment.h"
#include "console/failure.h"
#include "console/number_text.h"
#include "dosfs/copy_destination.h"
#include "dosfs/dos_names.h"
#include "dosfs/drives.h"
#include "platform/ascii.h"
#include "platform/background_task.h"
#include "platform/file_service.h"
#include "platform/process_identity.h"
#include "quilldock/host_files.h"
#include "quilldock/journal_store.h"
#include "quilldock/program_values.h"
#include "quilldock/run_journal.h"
#include "quilldock/sha256.h"

namespace quilldock {

namespace fs = std::filesystem;
using platform::FileStamp;

namespace {

// How far back from the end an append looks for the mark.
constexpr std::uint64_t cost_tail_length = 128;
// Uploads from this size on are hashed on a thread of their own while their COPY runs.
constexpr std::uint64_t hashed_alongside_from = 1 << 20;

// Where the next append to a file starts, as the console finds it: at the first end-of-file mark
// in its last bytes, else at its end. `bytes` are the file's from offset `at` to its end, `at` no
// later than where those last bytes begin.
std::uint64_t append_start(std::string_view bytes, std::uint64_t at) {
  std::uint64_t size = at + bytes.size();
  std::uint64_t scan = size - std::min(size, cost_tail_length);
  std::size_t mark = bytes.find('\x1a', static_cast<std::size_t>(scan - at));
  return mark == std::string_view::npos ? size : at + mark;
}

// The hash of an upload, made on a thread of its own while its COPY runs, so that the turn
// takes the longer of the two rather than both.
struct UploadHash {
  fs::path path;
  FileStamp stamp;
  std::optional<FileDigest> digest;
  std::unique_ptr<platform::BackgroundTask> task;
};

struct PendingCopy {
  std::string seq;
  fs::path target;
  std::uint64_t size = 0;
  fs::path kept;  // empty when the destination was new
  std::optional<FileStamp> kept_stamp;
  std::string sha;                      // known before the copy (the duplicate notice hashed it)
  std::shared_ptr<UploadHash> hashing;  // else made during it
};

// A file that an earlier run added (and no undo took back), as the duplicate notice looks it up:
// its size, the first 4 bytes of its SHA-256, and its run (by its place among the journal's run
// folders, of which there are at most kept_runs) with its copy's number, in 16 bytes, so that the
// index of a full journal (30 runs of thousands of files) stays small. The rest is read from its
// run on a match.
struct Addition {
  static constexpr int seq_bits = 26;
  std::uint64_t size = 0;
  std::uint32_t sha_head = 0;
  std::uint32_t run_and_seq = 0;  // run << seq_bits | seq
  auto operator<=>(const Addition&) const = default;
  std::uint32_t run() const { return run_and_seq >> seq_bits; }
  std::uint32_t seq() const { return run_and_seq & ((1u << seq_bits) - 1); }
};

struct AdditionIndex {
  std::vector<fs::path> run_folders;
  // Sorted: the newest of a size and hash is the last. A deque grows without copying itself.
  std::deque<Addition> additions;
};

// What the notice names of an addition.
struct AddedFile {
  std::string sha256;
  std::string name;
  std::string dos_folder;
  std::string date;
};

struct RunJournal {
  bool on = false;
  std::time_t started = 0;
  StoredRun run;
  JournalFile file;
  int copies = 0;
  std::optional<PendingCopy> pending;
  std::vector<std::pair<std::string, fs::path>> rewritten;  // role, host path
  std::optional<fs::path> cost_file;
  // The hash of the cost file's first cost_hashed bytes, which the run's appends leave as they
  // are: each cost's record reads only the bytes after them, not the whole file again.
  std::unique_ptr<Sha256> cost_hash;
  std::uint64_t cost_hashed = 0;
  // The last file hashed, so that the notice and the copy's record hash an upload once.
  fs::path hashed_path;
  FileStamp hashed_stamp;
  std::string hashed_sha;
  std::optional<AdditionIndex> earlier_additions;
  // The file under review's work-file line, recorded before the review writes it.
  std::string line_seq;
  console::Text line_destination;
  float line_area = 0;
  bool line_coming = false;

  std::string fault;  // why the journal stopped, for the end of the run

  void record(const std::string& kind, std::vector<std::string> fields,
              JournalFile::Flush flush = JournalFile::Flush::now) {
    if (on && !file.append({kind, std::move(fields)}, flush))
      stop("its steps file " + run.steps_file().string() + " cannot be written");
  }
  void note(const std::string& why) {
    if (fault.empty()) fault = why;
  }
  void stop(const std::string& why) {
    on = false;
    if (fault.empty()) fault = why;
  }
};

RunJournal& journal() {
  static RunJournal state;
  return state;
}

std::string decimal(std::uint64_t value) { return std::to_string(value); }

// The full DOS form of a name as the console makes it; nothing for a name it refuses.
std::optional<std::string> full_dos_path(const console::Text& name) {
  try {
    return console::full_path(name).path;
  } catch (const console::Failure&) {
    return std::nullopt;
  }
}

// An entry on the host, with what it was as it was found (nothing for no ordinary file).
struct HostFile {
  fs::path path;
  std::optional<FileStamp> stamp;
};

// The file under review on the host.
std::optional<HostFile> upload_host_file() {
  // The file as COPY names it: an empty source or a bare drive is a current directory.
  auto dos = full_dos_path(source_file_name());
  if (!dos) return std::nullopt;
  dosfs::Resolution where = console::environment().drives().resolve(*dos);
  if (where.status != dosfs::Resolve::found) return std::nullopt;
  std::optional<FileStamp> stamp;
  if (where.entry && where.entry->is_file()) stamp = where.entry->stamp;
  return HostFile{std::move(where.host), stamp};
}

std::string dos_folder_of(const std::string& dos_path) {
  std::size_t slash = dos_path.rfind('\\');
  if (slash == std::string::npos) return dos_path;
  return dos_path.substr(0, slash == 2 ? 3 : slash);  // "D:\" for the root
}

std::optional<std::string> cached_sha(const fs::path& path, const FileStamp& stamp) {
  RunJournal& j = journal();
  if (j.hashed_path == path && j.hashed_stamp.size == stamp.size &&
      j.hashed_stamp.modified_ns == stamp.modified_ns && j.hashed_stamp.inode == stamp.inode)
    return j.hashed_sha;
  return std::nullopt;
}

void remember_sha(const fs::path& path, const FileStamp& stamp, const std::string& sha) {
  RunJournal& j = journal();
  j.hashed_path = path;
  j.hashed_stamp = stamp;
  j.hashed_sha = sha;
}

// The upload's SHA-256, hashed once for the duplicate notice and the copy's record.
std::optional<std::string> sha_of_upload(const fs::path& path, const FileStamp& stamp) {
  if (auto known = cached_sha(path, stamp)) return known;
  auto digest = digest_of_file(path);
  if (!digest || digest->size != stamp.size) return std::nullopt;
  remember_sha(path, stamp, digest->sha256);
  return digest->sha256;
}

std::string local_time(const char* format, std::time_t when) {
  struct tm parts {};
  ::localtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

// Where a copy goes, and the ordinary file that it replaces there (nothing when it is new).
struct CopyTarget {
  fs::path path;
  std::optional<FileStamp> replaced;
};

// Where `COPY SOURCE DESTINATION` puts its copy, by the interpreter's own rule. Nothing when the
// COPY would refuse, or when the line holds more than the two names that the journal can follow.
std::optional<CopyTarget> copy_target(const fs::path& upload, const console::Text& destination) {
  std::vector<std::string> words;
  std::string word;
  for (char c : destination + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty() && !word.starts_with('/')) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (words.size() > 1) return std::nullopt;
  const dosfs::Drives& drives = console::environment().drives();
  std::optional<std::string> dos;
  if (words.empty()) {
    auto drive = drives.current_drive();
    if (!drive) return std::nullopt;
    dos = std::string(1, *drive) + ":\\" + drives.current_directory(*drive).value_or("");
  } else {
    dos = full_dos_path(words[0]);
  }
  if (!dos) return std::nullopt;
  dosfs::CopyDestination copy =
      dosfs::copy_destination(upload, drives.resolve(*dos), words.empty() ? "" : words[0]);
  if (!copy.refusal.empty()) return std::nullopt;
  // The file that the copy replaces, a link's target where a link stands there.
  fs::path target = std::move(copy.written);
  platform::Result<platform::HostEntry> entry = host_files().lstat(target);
  if (!entry.ok()) {
    platform::Refusal refusal = entry.status.refusal();
    if (refusal == platform::Refusal::file_not_found || refusal == platform::Refusal::path_not_found)
      return CopyTarget{std::move(target), std::nullopt};
    return std::nullopt;
  }
  if (!entry.value.is_file()) return std::nullopt;
  return CopyTarget{std::move(target), entry.value.stamp};
}

// The work-file line that the review prints for an added file: the name, the destination and the
// area number each followed by blanks to the next print zone of 14 columns, then the cost and a
// line end, as the console prints to a channel (its column counts the printable bytes since the
// last carriage return, in one byte).
std::string work_file_line(const std::string& name, const std::string& destination, float area, float cost) {
  std::string line;
  std::uint8_t column = 0;
  auto add = [&](std::string_view item) {
    line += item;
    for (char c : item)
      column = c == '\r' ? 0 : static_cast<std::uint8_t>(column + (static_cast<unsigned char>(c) >= 0x20));
  };
  auto zone = [&] { add(std::string(static_cast<std::size_t>(14 - column % 14), ' ')); };
  add(name);
  zone();
  add(destination);
  zone();
  add(console::number_text(area) + ' ');
  zone();
  add(console::number_text(cost) + ' ');
  return line + "\r\n";
}

// Records the line that the review is about to write to the work file (a cost entered since
// changes it): on the disk before any of its bytes can be, so that an undo after a kill knows
// every state that the run could have left the work file in.
void record_work_line() {
  RunJournal& j = journal();
  if (!j.line_coming) return;
  const ProgramValues& values = program_values();
  j.record("work-line", {j.line_seq, work_file_line(values.current_name, j.line_destination, j.line_area,
                                                    values.last_cost)});
}

std::uint32_t sha_head_of(const std::string& sha) {
  return static_cast<std::uint32_t>(std::strtoul(sha.substr(0, 8).c_str(), nullptr, 16));
}

// The additions of the earlier runs, read one record at a time: a run's copies that an undo took
// back are left out (a first pass over the run finds them).
AdditionIndex additions_of_earlier_runs() {
  AdditionIndex index;
  std::deque<Addition>& added = index.additions;
  auto folder = journal_folder();
  if (!folder) return index;
  for (const auto& [number, run_folder] : stored_run_folders(*folder)) {
    if (number == journal().run.number) continue;
    const auto slot = static_cast<std::uint32_t>(index.run_folders.size());
    if (slot >= (1u << (32 - Addition::seq_bits))) break;
    index.run_folders.push_back(run_folder);
    fs::path steps = run_folder / "steps";
    std::unordered_set<std::string> undone;
    for_each_record(steps, [&](const JournalRecord& r) {
      if (r.kind == "undone") undone.insert(r.field(0));
    });
    // The copies intended, until their copy is done, with whether their hash is known yet.
    std::unordered_map<std::string, std::pair<Addition, bool>> intended;
    bool is_run = false;
    bool first = true;
    for_each_record(steps, [&](const JournalRecord& r) {
      if (first) is_run = r.kind == "run";
      first = false;
      if (!is_run) return;
      if (r.kind == "copy-intended") {
        bool hashed = is_sha256(r.field(8));
        std::uint64_t seq = r.count_field(0);
        if (seq >= (1u << Addition::seq_bits)) return;  // past what the index holds: no notice
        intended[r.field(0)] = {{r.count_field(7), hashed ? sha_head_of(r.field(8)) : 0,
                                 slot << Addition::seq_bits | static_cast<std::uint32_t>(seq)},
                                hashed};
      } else if (r.kind == "copy-done") {
        auto found = intended.find(r.field(0));
        if (found == intended.end() || undone.count("copy:" + r.field(0))) return;
        auto [addition, hashed] = found->second;
        if (is_sha256(r.field(1))) {
          addition.sha_head = sha_head_of(r.field(1));
          hashed = true;
        }
        if (hashed) added.push_back(addition);
        intended.erase(found);
      }
    });
  }
  std::sort(added.begin(), added.end());
  return index;
}

// What the notice names of an addition, read from its run: nothing when the run no longer holds
// it as indexed.
std::optional<AddedFile> added_file(const AdditionIndex& index, const Addition& addition) {
  const std::string seq = std::to_string(addition.seq());
  std::optional<AddedFile> found;
  std::string date;
  for_each_record(index.run_folders[addition.run()] / "steps", [&](const JournalRecord& r) {
    if (r.kind == "run") date = r.field(2);
    if (r.kind == "copy-intended" && r.field(0) == seq)
      found = AddedFile{r.field(8), r.field(1), r.field(5).empty() ? r.field(2) : dos_folder_of(r.field(5)),
                        date};
    if (r.kind == "copy-done" && r.field(0) == seq && found && is_sha256(r.field(1)))
      found->sha256 = r.field(1);
  });
  return found;
}

}  // namespace

void start_run_journal() { journal().started = std::time(nullptr); }

// The run's folder is made once the source folder is known, just before the run first writes a
// file: a run refused or broken off before then changed nothing and leaves no journal.
void journal_source_directory() {
  RunJournal& j = journal();
  auto folder = journal_folder();
  if (!folder) return;
  // Another user's journal is neither written nor pruned: its runs are not this user's to keep.
  if (std::string refusal = journal_refusal(*folder); !refusal.empty()) {
    j.fault = refusal;
    return;
  }
  remove_old_runs(*folder, kept_runs - 1);
  auto run = make_run_folder(*folder);
  if (!run || !j.file.open(run->steps_file())) {
    j.fault = "the folder " + folder->string() + " cannot be written";
    return;
  }
  j.run = *run;
  j.on = true;
  std::time_t now = j.started;
  j.record("run", {"1", std::to_string(now), local_time("%Y-%m-%d", now), local_time("%H:%M", now)});
  j.record("source", {program_values().source_directory});
  // The folder whose files the run rewrites and whose lock it holds: an undo takes back only
  // files there, and locks that folder, whatever C: names by then.
  dosfs::Resolution temp = console::environment().drives().resolve("C:\\TEMP");
  if (temp.status == dosfs::Resolve::found) j.record("temp", {temp.host.string()});
  // Which process runs it: an undo never takes back a run that is still going.
  pid_t self = platform::own_process_id();
  j.record("process", {std::to_string(self), platform::process_identity(self)});
}

void journal_files_before_scan() {
  RunJournal& j = journal();
  if (!j.on) return;
  const dosfs::Drives& drives = console::environment().drives();
  platform::FileService& files = host_files();
  for (auto [role, dos] : {std::pair<std::string, std::string>{"listing", "C:\\TEMP\\FILELIST.BBS"},
                           std::pair<std::string, std::string>{"list", "C:\\TEMP\\FILES.BBS"},
                           std::pair<std::string, std::string>{"work", "C:\\TEMP\\WORKFILE.DAT"}}) {
    dosfs::Resolution where = drives.resolve(dos);
    if (where.status == dosfs::Resolve::missing_leaf) {
      j.record("kept", {role, dos, where.host.string(), std::string("absent")});
    } else if (where.status == dosfs::Resolve::found && platform::stamp_of(files, where.host)) {
      auto bytes = files.read_file(where.host);
      std::string kept = "kept-" + role;
      if (!bytes.ok() || !files.replace_file(j.run.folder / kept, bytes.value).ok()) {
        j.note("the earlier " + dos + " could not be kept");
        continue;
      }
      j.record("kept", {role, dos, where.host.string(), kept});
    } else {
      continue;
    }
    j.rewritten.emplace_back(role, where.host);
  }

  const std::string cost_dos = "C:\\TEMP\\COSTFILE.DAT";
  dosfs::Resolution cost = drives.resolve(cost_dos);
  if (cost.status == dosfs::Resolve::missing_leaf) {
    j.record("cost-before", {cost_dos, cost.host.string(), "absent"});
  } else if (cost.status == dosfs::Resolve::found && platform::stamp_of(files, cost.host)) {
    auto read = files.read_file(cost.host);
    if (!read.ok()) {
      j.note(cost_dos + " could not be read");
      return;
    }
    const std::string& bytes = read.value;
    // The append starts at the first end-of-file mark in the file's last bytes and cuts what
    // follows it: the part before stays, the part from the mark on is kept here to be put back.
    std::uint64_t prefix = append_start(bytes, 0);
    j.cost_hash = std::make_unique<Sha256>();
    j.cost_hash->add(std::string_view(bytes).substr(0, prefix));
    j.cost_hashed = prefix;
    j.record("cost-before", {cost_dos, cost.host.string(), "present", decimal(bytes.size()), decimal(prefix),
                             j.cost_hash->hex_digest_with(""), bytes.substr(prefix)});
  } else {
    return;
  }
  if (!j.cost_hash) j.cost_hash = std::make_unique<Sha256>();
  j.cost_file = cost.host;
}

void journal_copy_about_to_run(const console::Text& destination, float area_number) {
  RunJournal& j = journal();
  j.pending.reset();
  if (!j.on) return;
  // The commands before this one (the listing at least) tell whether the interpreter reports.
  if (!console::last_command_report()) {
    j.note("the interpreter that COMSPEC names does not report what its commands do, so no copy is recorded");
    return;
  }
  const ProgramValues& values = program_values();
  std::string seq = std::to_string(++j.copies);
  j.line_seq = seq;
  j.line_destination = destination;
  j.line_area = area_number;
  auto upload = upload_host_file();
  if (!upload || values.source_directory.find_first_of(" \t") != std::string::npos) return;
  const fs::path& source = upload->path;
  const std::optional<FileStamp>& source_stamp = upload->stamp;
  auto copy = copy_target(source, destination);
  if (!source_stamp || !copy) return;
  const fs::path& target = copy->path;
  // The copy is not there yet: its DOS name is its folder's and the name it gets.
  auto dos = console::environment().drives().dos_path_of(target.parent_path());
  if (dos)
    *dos = (dos->ends_with('\\') ? *dos : *dos + "\\") + platform::upper_ascii(target.filename().string());

  PendingCopy pending{seq, target, source_stamp->size, {}, std::nullopt, {}, nullptr};
  std::string kept_field = "none";
  if (copy->replaced) {
    kept_field = "kept-copy-" + seq;
    pending.kept = j.run.folder / kept_field;
    platform::FileService& files = host_files();
    if (files.lstat(pending.kept).ok()) files.remove_file(pending.kept);
    pending.kept_stamp =
        files.keep_file(target, pending.kept).ok() ? platform::stamp_of(files, pending.kept) : std::nullopt;
    if (!pending.kept_stamp) {
      j.note("the file that the copy to " + dos.value_or(target.string()) + " replaces could not be kept");
      return;
    }
  }
  if (auto known = cached_sha(source, *source_stamp)) {
    pending.sha = *known;
  } else if (source_stamp->size < hashed_alongside_from) {
    // A small upload is hashed at once: in less time than a thread takes to start.
    if (auto sha = sha_of_upload(source, *source_stamp)) pending.sha = *sha;
  }
  // The copy's SHA-256 is recorded with "copy-done"; "later" here when it is made during the copy.
  j.record("copy-intended", {seq, values.current_name, destination, console::number_text(area_number),
                             source.string(), dos.value_or(""), target.string(), decimal(source_stamp->size),
                             pending.sha.empty() ? std::string("later") : pending.sha, kept_field,
                             pending.kept_stamp ? stamp_text(*pending.kept_stamp) : "none"});
  if (!j.on) return;
  if (pending.sha.empty()) {
    auto hashing = std::make_shared<UploadHash>();
    hashing->path = source;
    hashing->stamp = *source_stamp;
    UploadHash* job = hashing.get();
    hashing->task =
        std::make_unique<platform::BackgroundTask>([job] { job->digest = digest_of_file(job->path); });
    pending.hashing = std::move(hashing);
  }
  j.pending = std::move(pending);
}

void journal_copy_ran(bool copied, const platform::ReportRecord* reported) {
  RunJournal& j = journal();
  // The review writes a work-file line for a file copied anywhere but "0".
  j.line_coming = j.on && copied && !console::equals(j.line_destination, "0");
  record_work_line();
  // The copy as the interpreter reported it (none from an interpreter not ours).
  const bool made = reported != nullptr && reported->field(0) == "copied";
  if (!j.pending) {
    if (made && j.on) j.note("a copy of " + program_values().current_name + " could not be followed");
    return;
  }
  PendingCopy pending = std::move(*j.pending);
  j.pending.reset();
  if (pending.hashing) {
    UploadHash& hashing = *pending.hashing;
    hashing.task->wait();
    if (hashing.digest && hashing.digest->size == pending.size) {
      pending.sha = hashing.digest->sha256;
      remember_sha(hashing.path, hashing.stamp, pending.sha);
    }
  }
  if (made && fs::path(reported->field(1)) == pending.target) {
    // Without a hash (the upload could not be read to its end) the undo compares with the upload.
    // No step that follows needs this record on the disk first, so it goes there with the next
    // flushed one: an undo after a crash that lost it checks the copy against the hash taken
    // before the copy, or the upload, as for a run killed during its copy.
    std::vector<std::string> fields = {pending.seq,
                                       pending.sha.empty() ? std::string("unknown") : pending.sha};
    if (reported->field(4) == "renamed") fields.push_back(reported->field(3));
    j.record("copy-done", std::move(fields), JournalFile::Flush::with_next);
  } else {
    if (made) j.note("the copy went to " + reported->field(1) + ", not to " + pending.target.string());
    j.record("copy-failed", {pending.seq});
    if (!pending.kept.empty()) host_files().remove_file(pending.kept);
  }
}

// The cost file's size and SHA-256 now. Only the bytes after its settled first part are read
// (with the last bytes before them, where the next append's mark is looked for); that part grows
// to where the next append will start.
std::optional<FileDigest> cost_file_digest(RunJournal& j) {
  std::uint64_t from = j.cost_hashed - std::min(j.cost_hashed, cost_tail_length);
  platform::Result<std::string> read = host_files().read_file(*j.cost_file, from);
  if (!read.ok()) return std::nullopt;
  const std::string& tail = read.value;
  std::uint64_t size = from + tail.size();
  std::uint64_t start = size < j.cost_hashed ? 0 : append_start(tail, from);
  if (start < j.cost_hashed) {
    // Shorter than its settled part, or a mark inside it: changed from outside, since the run's
    // appends never do that. The whole file is hashed anew.
    j.cost_hash = std::make_unique<Sha256>();
    j.cost_hashed = 0;
    return cost_file_digest(j);
  }
  std::string_view unhashed = std::string_view(tail).substr(j.cost_hashed - from);
  std::uint64_t settling = start - j.cost_hashed;
  j.cost_hash->add(unhashed.substr(0, settling));
  j.cost_hashed = start;
  return FileDigest{size, j.cost_hash->hex_digest_with(unhashed.substr(settling))};
}

void journal_cost_added(float cost) {
  RunJournal& j = journal();
  record_work_line();
  if (!j.on || !j.cost_file) return;
  auto digest = cost_file_digest(j);
  if (!digest) return;
  // Like "copy-done", it goes to the disk with the next flushed record: an undo after a crash that
  // lost it takes the cost file as the run left it when its first part is as it was.
  j.record("cost",
           {std::to_string(j.copies), program_values().current_name, console::number_text(cost),
            decimal(digest->size), digest->sha256},
           JournalFile::Flush::with_next);
}

void end_run_journal(int exit_status) {
  RunJournal& j = journal();
  if (!j.on) return;
  std::vector<std::string> fields = {std::to_string(exit_status)};
  for (const auto& [role, host] : j.rewritten) {
    auto digest = digest_of_file(host);
    fields.push_back(role + "=" + (digest ? digest->sha256 : "absent"));
  }
  j.record("end", fields);
}

std::string run_journal_fault() { return journal().fault; }

console::Text duplicate_notice() {
  RunJournal& j = journal();
  if (!j.on) return {};
  if (!j.earlier_additions) j.earlier_additions = additions_of_earlier_runs();
  // With no earlier addition there is nothing to match: the upload is not looked up on the host
  // (for a long name, the lookup of its alias is most of what the notice would cost).
  const std::deque<Addition>& additions = j.earlier_additions->additions;
  if (additions.empty()) return {};
  auto upload = upload_host_file();
  if (!upload || !upload->stamp) return {};
  const fs::path& source = upload->path;
  const FileStamp& stamp = *upload->stamp;
  // Only an upload whose size an earlier addition shares is hashed here.
  auto same_size = std::equal_range(additions.begin(), additions.end(), Addition{stamp.size, 0, 0},
                                    [](const Addition& a, const Addition& b) { return a.size < b.size; });
  if (same_size.first == same_size.second) return {};
  std::optional<std::string> sha = sha_of_upload(source, stamp);
  if (!sha) return {};
  std::uint32_t head = sha_head_of(*sha);
  // The newest such addition is named: the last of those with the same size and hash.
  for (auto it = same_size.second; it != same_size.first;) {
    --it;
    if (it->sha_head != head) continue;
    std::optional<AddedFile> match = added_file(*j.earlier_additions, *it);
    if (!match || match->sha256 != *sha) continue;
    return "Same content as " + match->name + ", added to " + match->dos_folder + " on " + match->date;
  }
  return {};
}

}  // namespace quilldock
