#include "dosfs/kept_dos_names.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "dosfs/host_files.h"
#include "dosfs/name_shape.h"
#include "platform/ascii.h"
#include "platform/state_folder.h"

namespace dosfs {

using platform::FileStamp;
using platform::foreign_entry;
using platform::Known;
using platform::ReadableFile;
using platform::Refusal;
using platform::state_folder;
using platform::upper_ascii;

namespace {

namespace fs = std::filesystem;

// The names folder whose trust was judged last, on which file service, and the judgement.
std::optional<std::string> judged;
const platform::FileService* judged_on = nullptr;
bool trusted = false;

// The first line of each form: the first had no index, and is read whole and written anew.
constexpr std::string_view first_line_unindexed = "quilldock DOS names 1\n";
constexpr std::string_view first_line = "quilldock DOS names 2\n";
// After the folder: the number of records and their bytes, as 32-bit little-endian numbers.
constexpr std::size_t counts_size = 8;
// An alias, a NUL, a host name (at most NAME_MAX bytes) and a NUL.
constexpr std::size_t most_record_size = 12 + 1 + 255 + 1;

std::uint32_t number_at(std::string_view bytes) {
  std::uint32_t number = 0;
  for (std::size_t i = 4; i-- > 0;) number = number << 8 | static_cast<unsigned char>(bytes[i]);
  return number;
}

void append_number(std::string& bytes, std::uint32_t number) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(number >> (8 * i) & 0xFF);
}

// A record worth reading: an upper-case 8.3 name for a host name a folder can hold.
bool is_record_to_keep(std::string_view alias, std::string_view host) {
  return is_upper_short_name(alias) && !host.empty() && host.find('/') == std::string_view::npos;
}

// An alias as the table may give it: an upper-case 8.3 name with a "~". A kept name without one
// is a plain name, which always belongs to the entry spelt so, and is never used.
bool is_kept_alias(std::string_view alias) {
  return is_upper_short_name(alias) && alias.find('~') != std::string_view::npos;
}

// A host name that may keep an alias: one a folder can hold, and not spelt as its own DOS name
// (such an entry always holds that name, whatever a table says).
bool may_keep_alias(std::string_view host) {
  return !host.empty() && host != "." && host != ".." && host.find('/') == std::string_view::npos &&
         !is_own_dos_name(host);
}

// The record "ALIAS\0host\0" at the start of `bytes`, and its length; nothing when it is cut.
std::optional<std::pair<KeptAlias, std::size_t>> record_at(std::string_view bytes) {
  std::size_t alias_end = bytes.find('\0');
  if (alias_end == std::string_view::npos) return std::nullopt;
  std::size_t host_end = bytes.find('\0', alias_end + 1);
  if (host_end == std::string_view::npos) return std::nullopt;
  return std::pair{
      KeptAlias{bytes.substr(alias_end + 1, host_end - alias_end - 1), bytes.substr(0, alias_end)},
      host_end + 1};
}

// Where a table's folder line ends: the offset after its NUL, for a table of this folder.
std::optional<std::size_t> after_folder(std::string_view bytes, std::string_view line,
                                        std::string_view folder) {
  if (!bytes.starts_with(line)) return std::nullopt;
  std::size_t folder_end = bytes.find('\0', line.size());
  if (folder_end == std::string_view::npos || bytes.substr(line.size(), folder_end - line.size()) != folder)
    return std::nullopt;
  return folder_end + 1;
}

// Enough of the start of a table file for its first line, its folder and its counts.
constexpr std::size_t head_size = first_line.size() + PATH_MAX + 1 + counts_size;

// `size` bytes of a file from `start`; none when they cannot all be read.
std::string read_region(const ReadableFile& file, std::uint64_t start, std::uint64_t size) {
  platform::Result<std::string> bytes = file.read_at(start, static_cast<std::size_t>(size));
  if (bytes.value.size() != size) bytes.value.clear();
  return std::move(bytes.value);
}

// Where the parts of a table of today's form lie, from its start (at least the first line, the
// folder and the counts) and its size; nothing for another form, another folder or a damaged one.
struct TableLayout {
  std::uint64_t count = 0;
  std::uint64_t by_alias = 0, by_host = 0, records = 0, records_size = 0;
};
std::optional<TableLayout> layout_of(std::string_view head, std::string_view folder, std::uint64_t size) {
  auto counts = after_folder(head, first_line, folder);
  if (!counts || head.size() < *counts + counts_size) return std::nullopt;
  TableLayout layout;
  layout.count = number_at(head.substr(*counts));
  layout.records_size = number_at(head.substr(*counts + 4));
  layout.by_alias = *counts + counts_size;
  layout.by_host = layout.by_alias + 4 * layout.count;
  layout.records = layout.by_host + 4 * layout.count;
  if (layout.records + layout.records_size != size) return std::nullopt;
  return layout;
}

bool exists_on_disk(const fs::path& path) { return host_files().lstat(path).ok(); }

std::string table_name(std::uint64_t device, std::uint64_t inode) {
  char key[48];
  std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode));
  return key;
}

// The canonical path of a folder, as the host finds it now.
std::optional<std::string> canonical_folder(const fs::path& directory) {
  std::optional<fs::path> real = real_path(directory);
  if (!real) return std::nullopt;
  return real->string();
}

// Puts out a table in today's form, a block at a time: the records in host-name order, and the
// index by alias and by host name before them. False when `sink` refuses a block, or the table
// would not fit its 32-bit offsets.
bool put_table(std::string_view folder, const AliasesToKeep& aliases,
               const std::function<bool(std::string_view)>& sink) {
  const std::size_t count = aliases.count;
  std::vector<std::uint32_t> offsets(count);  // of each record, in host-name order
  std::uint64_t body_size = 0;
  for (std::size_t i = 0; i < count; ++i) {
    offsets[i] = static_cast<std::uint32_t>(body_size);
    KeptAlias alias = aliases.at(i);
    body_size += alias.alias.size() + alias.host.size() + 2;
  }
  if (body_size > UINT32_MAX || count > UINT32_MAX) return false;
  std::vector<std::uint32_t> by_alias(count);
  for (std::uint32_t i = 0; i < count; ++i) by_alias[i] = i;
  std::sort(by_alias.begin(), by_alias.end(), [&](std::uint32_t a, std::uint32_t b) {
    KeptAlias first = aliases.at(a), second = aliases.at(b);
    return first.alias != second.alias ? first.alias < second.alias : a < b;
  });

  constexpr std::size_t block = 64 * 1024;
  std::string out;
  out.reserve(block + most_record_size);
  bool taken = true;
  auto put = [&](std::string_view piece) {
    out += piece;
    if (out.size() >= block) {
      taken = taken && sink(out);
      out.clear();
    }
  };
  auto put_number = [&](std::uint32_t number) {
    std::string bytes;
    append_number(bytes, number);
    put(bytes);
  };
  put(first_line);
  put(folder);
  put(std::string_view("\0", 1));
  put_number(static_cast<std::uint32_t>(count));
  put_number(static_cast<std::uint32_t>(body_size));
  for (std::uint32_t i : by_alias) put_number(offsets[i]);
  for (std::uint32_t offset : offsets) put_number(offset);
  for (std::size_t i = 0; i < count && taken; ++i) {
    KeptAlias alias = aliases.at(i);
    put(alias.alias);
    put(std::string_view("\0", 1));
    put(alias.host);
    put(std::string_view("\0", 1));
  }
  return taken && (out.empty() || sink(out));
}

// The records of today's form read one by one in host-name order, a block at a time, so that a
// large table is never held whole. Records out of that order (a damaged table) make it read them
// all into a list, which keeps on from the host name asked.
class KeptAliasStream final : public KeptAliasReader {
 public:
  KeptAliasStream(std::unique_ptr<ReadableFile> file, std::uint64_t start, std::uint64_t size)
      : file_(std::move(file)), start_(start), end_(start + size), position_(start) {}

  std::optional<std::string_view> alias_for(std::string_view host) override {
    if (whole_) return whole_->alias_for(host);
    while (has_record_ || next_record()) {
      if (whole_) return whole_->alias_for(host);
      if (host_ < host) {
        has_record_ = false;
        continue;
      }
      if (host_ == host) return std::string_view(alias_);
      return std::nullopt;  // kept for a later host name
    }
    return std::nullopt;
  }

 private:
  bool next_record() {
    while (true) {
      if (auto record = record_at(std::string_view(buffer_).substr(at_))) {
        at_ += record->second;
        if (!is_record_to_keep(record->first.alias, record->first.host)) continue;
        if (record->first.host < host_) return read_whole();
        host_ = record->first.host;
        alias_ = record->first.alias;
        has_record_ = true;
        return true;
      }
      if (position_ >= end_) return false;
      buffer_.erase(0, at_);
      at_ = 0;
      std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(64 * 1024, end_ - position_));
      platform::Result<std::string> read = file_->read_at(position_, wanted);
      if (read.value.empty()) return false;
      buffer_ += read.value;
      position_ += read.value.size();
    }
  }

  bool read_whole() {
    whole_ = std::make_unique<KeptAliasList>(read_region(*file_, start_, end_ - start_));
    return true;
  }

  std::unique_ptr<ReadableFile> file_;
  std::uint64_t start_, end_, position_;
  std::string buffer_;
  std::size_t at_ = 0;
  std::string host_, alias_;  // the record read last
  bool has_record_ = false;
  std::unique_ptr<KeptAliasList> whole_;
};

// True when the index by host name, `count` offsets at `index`, goes up: the records lie in
// host-name order, so they can be read one by one as the entries are named.
bool records_in_host_order(const ReadableFile& file, std::uint64_t index, std::uint64_t count) {
  std::uint64_t last = 0;
  for (std::uint64_t i = 0; i < count;) {
    std::uint64_t numbers = std::min<std::uint64_t>(count - i, 16 * 1024);
    const std::string block = read_region(file, index + 4 * i, 4 * numbers);
    if (block.empty()) return false;
    for (std::uint64_t j = 0; j < numbers; ++j, ++i) {
      std::uint32_t offset = number_at(std::string_view(block).substr(static_cast<std::size_t>(4 * j)));
      if (i > 0 && offset <= last) return false;
      last = offset;
    }
  }
  return true;
}

// The aliases of a table file, read as they are asked for. A record that is no alias is left
// out; a missing or damaged file, or one written for another folder that had the same device and
// inode before, gives none. A table of the earlier form is read whole.
std::unique_ptr<KeptAliasReader> read_aliases(const fs::path& table, std::string_view folder) {
  auto opened = host_files().open_to_read(table);
  if (!opened.ok()) return std::make_unique<KeptAliasList>();
  const ReadableFile& file = *opened.value;
  const std::uint64_t size = file.stamp().size;
  const std::string head = file.read_at(0, head_size).value;
  if (auto records = after_folder(head, first_line_unindexed, folder))
    return std::make_unique<KeptAliasList>(read_region(file, *records, size - *records));
  auto layout = layout_of(head, folder, size);
  if (!layout) return std::make_unique<KeptAliasList>();
  // Records in another order (the first tables of this form had them in alias order) are read whole.
  if (!records_in_host_order(file, layout->by_host, layout->count))
    return std::make_unique<KeptAliasList>(read_region(file, layout->records, layout->records_size));
  return std::make_unique<KeptAliasStream>(std::move(opened.value), layout->records, layout->records_size);
}

}  // namespace

std::optional<fs::path> kept_dos_names_folder() {
  std::optional<fs::path> state = state_folder();
  if (!state) return std::nullopt;
  fs::path names = *state / "names";
  // The tables decide which file a DOS name opens: tables that another user may write are not
  // used (the names are then held for the run only). Judged once for each folder a process uses.
  if (judged != names.native() || judged_on != &host_files()) {
    judged = names.native();
    judged_on = &host_files();
    trusted = foreign_entry(host_files(), *state, true).empty() &&
              foreign_entry(host_files(), names, false).empty();
  }
  if (!trusted) return std::nullopt;
  return names;
}

KeptDosNames::KeptDosNames(std::unique_ptr<platform::FileLock> lock, fs::path table, std::string folder)
    : lock_(std::move(lock)), table_(std::move(table)), folder_(std::move(folder)) {}

bool KeptDosNames::exists(std::uint64_t device, std::uint64_t inode) {
  auto folder = kept_dos_names_folder();
  return folder && exists_on_disk(*folder / table_name(device, inode));
}

std::optional<KeptDosNames> KeptDosNames::open(const fs::path& directory, std::uint64_t device,
                                               std::uint64_t inode) {
  auto folder = kept_dos_names_folder();
  if (!folder) return std::nullopt;
  std::optional<std::string> canonical = canonical_folder(directory);
  if (!canonical) return std::nullopt;
  // The tables say which files a folder holds: for the owner only. A folder that cannot be made
  // shows in the lock file that cannot be.
  (void)host_files().make_own_folder(*folder);
  fs::path table = *folder / table_name(device, inode);
  fs::path lock_path = table;
  lock_path += ".lock";
  auto lock = host_files().lock_file(lock_path);
  if (!lock.ok()) return std::nullopt;
  KeptDosNames kept(std::move(lock.value), table, *canonical);
  kept.aliases_ = read_aliases(table, kept.folder_);
  return kept;
}

KeptAliasList::KeptAliasList(const KeptAliases& aliases) {
  by_host_.reserve(aliases.size());
  for (const auto& [host, alias] : aliases) by_host_.push_back({host, alias});
  sort();
}

KeptAliasList::KeptAliasList(std::string records) : records_(std::move(records)) {
  std::string_view rest = records_;
  while (auto record = record_at(rest)) {
    if (is_record_to_keep(record->first.alias, record->first.host)) by_host_.push_back(record->first);
    rest.remove_prefix(record->second);
  }
  sort();
}

void KeptAliasList::sort() {
  // Of two records for one host name, the first is the one kept, as it always was.
  std::stable_sort(by_host_.begin(), by_host_.end(),
                   [](const KeptAlias& a, const KeptAlias& b) { return a.host < b.host; });
}

std::optional<std::string_view> KeptAliasList::alias_for(std::string_view host) {
  while (next_ < by_host_.size() && by_host_[next_].host < host) ++next_;
  if (next_ < by_host_.size() && by_host_[next_].host == host) return by_host_[next_].alias;
  return std::nullopt;
}

bool KeptDosNames::holds_already(const AliasesToKeep& aliases) const {
  auto opened = host_files().open_to_read(table_);
  if (!opened.ok()) return false;
  const ReadableFile& file = *opened.value;
  std::uint64_t at = 0;
  bool same = put_table(folder_, aliases, [&](std::string_view block) {
    if (file.read_at(at, block.size()).value != block) return false;
    at += block.size();
    return true;
  });
  return same && file.stamp().size == at;
}

bool KeptDosNames::write(const AliasesToKeep& aliases) {
  // No table is made for a folder that needs none.
  if (aliases.count == 0 && !exists_on_disk(table_)) return true;
  if (holds_already(aliases)) return true;
  // Under the lock, so one fixed name serves; what a killed writer left is written over. The
  // table is on the disk before it replaces the last one: a crash never leaves an empty table,
  // which would let newcomers take the aliases that it kept.
  fs::path fresh = table_;
  fresh += ".new";
  return host_files()
      .write_then_rename(
          fresh, table_,
          [&](const platform::FileService::PieceSink& sink) { return put_table(folder_, aliases, sink); })
      .ok();
}

namespace {

struct HeldFolder {
  FolderAliases aliases;
  std::unordered_map<std::string, std::string> holders;  // alias to host name
};
std::vector<HeldFolder> held_folders;

const HeldFolder* held(std::uint64_t device, std::uint64_t inode) {
  for (const HeldFolder& folder : held_folders)
    if (folder.aliases.device == device && folder.aliases.inode == inode) return &folder;
  return nullptr;
}

}  // namespace

void hold_shown_aliases(FolderAliases folder) {
  auto known = std::find_if(held_folders.begin(), held_folders.end(), [&](const HeldFolder& held_folder) {
    return held_folder.aliases.device == folder.device && held_folder.aliases.inode == folder.inode;
  });
  if (known == held_folders.end())
    known = held_folders.insert(held_folders.end(), HeldFolder{{folder.device, folder.inode, {}}, {}});
  for (auto& [host, alias] : folder.aliases) {
    auto [at, fresh] = known->aliases.aliases.try_emplace(host, alias);
    if (!fresh) {
      known->holders.erase(at->second);
      at->second = alias;
    }
    known->holders.insert_or_assign(alias, host);
  }
}

std::optional<std::string> shown_alias_of(std::uint64_t device, std::uint64_t inode,
                                          std::string_view host_name) {
  const HeldFolder* folder = held(device, inode);
  if (folder == nullptr) return std::nullopt;
  auto found = folder->aliases.aliases.find(std::string(host_name));
  if (found == folder->aliases.aliases.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> shown_holder_of(std::uint64_t device, std::uint64_t inode,
                                           std::string_view alias) {
  const HeldFolder* folder = held(device, inode);
  if (folder == nullptr) return std::nullopt;
  auto found = folder->holders.find(std::string(alias));
  if (found == folder->holders.end()) return std::nullopt;
  return found->second;
}

std::vector<FolderAliases> unkept_aliases() {
  std::vector<FolderAliases> unkept;
  for (const HeldFolder& folder : held_folders) unkept.push_back(folder.aliases);
  return unkept;
}

KeptAliasIndex::KeptAliasIndex(const fs::path& directory, std::uint64_t device, std::uint64_t inode)
    : device_(device), inode_(inode) {
  auto folder = kept_dos_names_folder();
  if (!folder) return;
  table_ = *folder / table_name(device, inode);
  platform::Result<platform::HostEntry> table = host_files().stat(table_);
  if (!table.ok()) {
    if (table.status.refusal() != Refusal::file_not_found) table_state_ = Table::unreadable;
    return;
  }
  stamp_ = table.value.stamp;
  table_state_ = Table::unreadable;
  std::optional<std::string> canonical = canonical_folder(directory);
  if (!canonical) return;
  folder_ = std::move(*canonical);
  table_state_ = Table::unread;
}

// The table opened and its layout read, when a lookup first needs them. A lookup reads the few
// index entries and records that its search touches, so that a process that looks up thousands of
// names never holds a whole table, and a table replaced meanwhile (always by rename) stays whole
// while it is open.
void KeptAliasIndex::read_table() const {
  if (table_state_ != Table::unread) return;
  table_state_ = Table::unreadable;
  auto opened = host_files().open_to_read(table_);
  if (!opened.ok()) return;
  file_ = std::move(opened.value);
  const std::string head = read_at(0, head_size);
  auto layout = layout_of(head, folder_, file_->stamp().size);
  if (!layout || layout->count > UINT32_MAX) return;
  count_ = static_cast<std::uint32_t>(layout->count);
  by_alias_ = layout->by_alias;
  by_host_ = layout->by_host;
  records_ = layout->records;
  records_size_ = layout->records_size;
  table_state_ = Table::indexed;
}

std::string KeptAliasIndex::read_at(std::uint64_t start, std::size_t size) const {
  constexpr std::uint64_t block_size = 4096;
  constexpr std::size_t most_blocks = 16;
  std::string bytes;
  for (std::uint64_t at = start; at < start + size;) {
    const std::uint64_t number = at / block_size;
    auto block =
        std::find_if(blocks_.begin(), blocks_.end(), [&](const auto& kept) { return kept.first == number; });
    if (block == blocks_.end()) {
      if (blocks_.size() == most_blocks) blocks_.clear();
      block = blocks_.emplace(blocks_.end(), number, file_->read_at(number * block_size, block_size).value);
    }
    const std::uint64_t within = at - number * block_size;
    if (within >= block->second.size()) break;  // the end of the table
    const std::size_t taken =
        static_cast<std::size_t>(std::min<std::uint64_t>(block->second.size() - within, start + size - at));
    bytes.append(block->second, static_cast<std::size_t>(within), taken);
    at += taken;
  }
  return bytes;
}

std::optional<std::uint32_t> KeptAliasIndex::index_entry(std::uint64_t index_start, std::uint32_t i) const {
  std::uint64_t at = index_start + 4 * std::uint64_t{i};
  if (at + 4 > records_) return std::nullopt;
  const std::string bytes = read_at(at, 4);
  if (bytes.size() != 4) return std::nullopt;
  return number_at(bytes);
}

std::optional<KeptAliasIndex::Record> KeptAliasIndex::record(std::uint32_t offset) const {
  if (offset >= records_size_) return std::nullopt;
  std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(most_record_size, records_size_ - offset));
  const std::string bytes = read_at(records_ + offset, wanted);
  if (bytes.size() != wanted) return std::nullopt;
  auto found = record_at(bytes);
  if (!found) return std::nullopt;
  return Record{std::string(found->first.alias), std::string(found->first.host)};
}

std::optional<KeptAliasIndex::Probe> KeptAliasIndex::lower_bound(std::uint64_t index_start, bool by_host,
                                                                 std::string_view key) const {
  auto record_in_place = [&](std::uint32_t i) -> std::optional<Record> {
    auto offset = index_entry(index_start, i);
    return offset ? record(*offset) : std::nullopt;
  };
  std::uint32_t low = 0, high = count_;
  while (low < high) {
    std::uint32_t middle = low + (high - low) / 2;
    auto found = record_in_place(middle);
    if (!found) return std::nullopt;
    if ((by_host ? found->host : found->alias) < key)
      low = middle + 1;
    else
      high = middle;
  }
  Probe probe;
  if (low < count_ && !(probe.at = record_in_place(low))) return std::nullopt;
  if (low + 1 < count_ && !(probe.next = record_in_place(low + 1))) return std::nullopt;
  return probe;
}

std::optional<KeptAliasIndex::Probe> KeptAliasIndex::only_record(bool by_host, std::string_view key) const {
  auto probe = lower_bound(by_host ? by_host_ : by_alias_, by_host, key);
  if (!probe) return std::nullopt;
  auto key_of = [&](const std::optional<Record>& record) -> std::optional<std::string_view> {
    if (!record) return std::nullopt;
    return by_host ? std::string_view(record->host) : std::string_view(record->alias);
  };
  if (key_of(probe->at) != key) probe->at.reset();
  if (probe->at && key_of(probe->next) == key) return std::nullopt;  // the key is there twice
  probe->next.reset();
  return probe;
}

Lookup KeptAliasIndex::host_keeping(std::string_view alias) const {
  if (auto host = shown_holder_of(device_, inode_, alias)) return {Known::found, std::move(*host)};
  return kept_for(false, alias);
}

Lookup KeptAliasIndex::alias_kept_by(std::string_view host_name) const {
  if (auto alias = shown_alias_of(device_, inode_, host_name)) return {Known::found, std::move(*alias)};
  return kept_for(true, host_name);
}

Lookup KeptAliasIndex::kept_for(bool by_host, std::string_view key) const {
  if (table_state_ == Table::unreadable) return {};
  if (table_state_ == Table::none || !(by_host ? may_keep_alias(key) : is_kept_alias(key)))
    return {Known::none, {}};
  read_table();
  return kept_in_table(by_host, key);
}

Lookup KeptAliasIndex::kept_in_table(bool by_host, std::string_view key) const {
  if (table_state_ != Table::indexed) return {};
  auto found = only_record(by_host, key);
  if (!found) return {};
  if (!found->at) return {Known::none, {}};
  const std::string& other = by_host ? found->at->alias : found->at->host;
  if (!(by_host ? is_kept_alias(other) : may_keep_alias(other))) return {Known::none, {}};
  // The alias must be kept for this host name alone, and the host name keep this alias alone.
  auto back = only_record(!by_host, other);
  if (!back || !back->at || (by_host ? back->at->host : back->at->alias) != key) return {};
  return {Known::found, other};
}

}  // namespace dosfs
