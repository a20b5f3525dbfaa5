#include "platform/kept_dos_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/host_io.h"
#include "platform/state_folder.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The first line of each form: the first had no index, and is read whole and written anew.
constexpr std::string_view first_line_unindexed = "quilldock DOS names 1\n";
constexpr std::string_view first_line = "quilldock DOS names 2\n";
// After the folder: the number of records and their bytes, as 32-bit little-endian numbers.
constexpr std::size_t counts_size = 8;
// An alias, a NUL, a host name (at most NAME_MAX bytes) and a NUL.
constexpr std::size_t most_record_size = 12 + 1 + 255 + 1;

std::string read_whole(const fs::path& path) {
  std::string bytes;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return bytes;
  read_chunks(fd.get(), [&](std::string_view chunk) {
    bytes.append(chunk);
    return true;
  });
  return bytes;
}

std::uint32_t number_at(std::string_view bytes) {
  std::uint32_t number = 0;
  for (std::size_t i = 4; i-- > 0;) number = number << 8 | static_cast<unsigned char>(bytes[i]);
  return number;
}

void append_number(std::string& bytes, std::uint32_t number) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(number >> (8 * i) & 0xFF);
}

// An alias as the table may give it: an upper-case 8.3 name. A kept name without "~" is a plain
// name, which always belongs to the entry spelt so, and is never used.
bool is_kept_alias(std::string_view alias) {
  return is_short_name(alias) && upper_ascii(alias) == alias && alias.find('~') != std::string_view::npos;
}

// A host name that may keep an alias: one a folder can hold, and not spelt as its own DOS name
// (such an entry always holds that name, whatever a table says).
bool may_keep_alias(std::string_view host) {
  return !host.empty() && host != "." && host != ".." && host.find('/') == std::string_view::npos &&
         !is_own_dos_name(host);
}

// The records "ALIAS\0host\0" of either form, from the first one on.
void parse_records(std::string_view bytes, KeptAliases& aliases) {
  while (!bytes.empty()) {
    std::size_t alias_end = bytes.find('\0');
    if (alias_end == std::string_view::npos) break;
    std::size_t host_end = bytes.find('\0', alias_end + 1);
    if (host_end == std::string_view::npos) break;
    std::string_view alias = bytes.substr(0, alias_end);
    std::string_view host = bytes.substr(alias_end + 1, host_end - alias_end - 1);
    if (is_short_name(alias) && upper_ascii(alias) == alias && !host.empty() &&
        host.find('/') == std::string_view::npos)
      aliases.emplace(std::string(host), std::string(alias));
    bytes.remove_prefix(host_end + 1);
  }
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

// The aliases of a table file; a record that is no alias is left out, a damaged file, or one
// written for another folder that had the same device and inode before, gives none. `indexed`
// tells whether the file has today's form.
KeptAliases parse(std::string_view bytes, std::string_view folder, bool& indexed) {
  KeptAliases aliases;
  indexed = false;
  if (auto records = after_folder(bytes, first_line_unindexed, folder)) {
    parse_records(bytes.substr(*records), aliases);
  } else if (auto counts = after_folder(bytes, first_line, folder);
             counts && bytes.size() >= *counts + counts_size) {
    std::uint64_t count = number_at(bytes.substr(*counts));
    std::uint64_t records = *counts + counts_size + 8 * count;
    if (records + number_at(bytes.substr(*counts + 4)) == bytes.size()) {
      parse_records(bytes.substr(records), aliases);
      indexed = true;
    }
  }
  return aliases;
}

std::string table_name(dev_t device, ino_t inode) {
  char key[48];
  std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode));
  return key;
}

std::optional<std::string> canonical_folder(const fs::path& directory) {
  char* real = ::realpath(directory.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string canonical(real);
  std::free(real);
  return canonical;
}

// A table in today's form: the records in alias order, and the index by alias and by host name.
std::string table_bytes(std::string_view folder, const KeptAliases& aliases) {
  std::vector<std::pair<std::string_view, std::string_view>> records;  // alias, host
  records.reserve(aliases.size());
  for (const auto& [host, alias] : aliases) records.emplace_back(alias, host);
  std::sort(records.begin(), records.end());
  std::string body;
  std::vector<std::uint32_t> offsets;
  offsets.reserve(records.size());
  for (const auto& [alias, host] : records) {
    offsets.push_back(static_cast<std::uint32_t>(body.size()));
    body += alias;
    body += '\0';
    body += host;
    body += '\0';
  }
  std::vector<std::uint32_t> by_host(records.size());
  for (std::uint32_t i = 0; i < by_host.size(); ++i) by_host[i] = i;
  std::sort(by_host.begin(), by_host.end(),
            [&](std::uint32_t a, std::uint32_t b) { return records[a].second < records[b].second; });

  std::string bytes(first_line);
  bytes += folder;
  bytes += '\0';
  append_number(bytes, static_cast<std::uint32_t>(records.size()));
  append_number(bytes, static_cast<std::uint32_t>(body.size()));
  for (std::uint32_t offset : offsets) append_number(bytes, offset);
  for (std::uint32_t i : by_host) append_number(bytes, offsets[i]);
  bytes += body;
  return bytes;
}

}  // namespace

std::optional<fs::path> kept_dos_names_folder() {
  std::optional<fs::path> state = state_folder();
  if (!state) return std::nullopt;
  return *state / "names";
}

KeptDosNames::KeptDosNames(UniqueFd lock, fs::path table, std::string folder)
    : lock_(std::move(lock)), table_(std::move(table)), folder_(std::move(folder)) {}

bool KeptDosNames::exists(dev_t device, ino_t inode) {
  auto folder = kept_dos_names_folder();
  struct stat status {};
  return folder && ::lstat((*folder / table_name(device, inode)).c_str(), &status) == 0;
}

std::optional<KeptDosNames> KeptDosNames::open(const fs::path& directory, dev_t device, ino_t inode) {
  auto folder = kept_dos_names_folder();
  if (!folder) return std::nullopt;
  std::optional<std::string> canonical = canonical_folder(directory);
  if (!canonical) return std::nullopt;
  std::error_code error;
  if (!fs::is_directory(*folder, error)) {
    fs::create_directories(*folder, error);
    // The tables say which files a folder holds: for the owner only.
    ::chmod(folder->c_str(), 0700);
  }
  fs::path table = *folder / table_name(device, inode);
  fs::path lock_path = table;
  lock_path += ".lock";
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return std::nullopt;
  while (::flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return std::nullopt;
  KeptDosNames kept(std::move(lock), table, *canonical);
  kept.aliases_ = parse(read_whole(table), kept.folder_, kept.indexed_);
  return kept;
}

void KeptDosNames::write(const KeptAliases& aliases) {
  if (aliases == aliases_ && indexed_) return;
  std::string bytes = table_bytes(folder_, aliases);
  // Under the lock, so one fixed name serves; what a killed writer left is written over. The
  // table is on the disk before it replaces the last one: a crash never leaves an empty table,
  // which would let newcomers take the aliases that it kept.
  fs::path fresh = table_;
  fresh += ".new";
  UniqueFd fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return;
  bool written = write_all(fd.get(), bytes).error == 0 && ::fdatasync(fd.get()) == 0;
  if (fd.close_checked() != 0 || !written || ::rename(fresh.c_str(), table_.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return;
  }
  aliases_ = aliases;
  indexed_ = true;
}

KeptAliasIndex::KeptAliasIndex(const fs::path& directory, dev_t device, ino_t inode) {
  auto folder = kept_dos_names_folder();
  if (!folder) return;
  table_.reset(::open((*folder / table_name(device, inode)).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!table_) {
    if (errno != ENOENT) table_state_ = Table::unreadable;
    return;
  }
  table_state_ = Table::unreadable;
  struct stat status {};
  if (::fstat(table_.get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  std::string head(first_line.size() + PATH_MAX + 1 + counts_size, '\0');
  ssize_t got = ::pread(table_.get(), head.data(), head.size(), 0);
  if (got <= 0) return;
  head.resize(static_cast<std::size_t>(got));
  std::optional<std::string> canonical = canonical_folder(directory);
  if (!canonical) return;
  auto counts = after_folder(head, first_line, *canonical);
  if (!counts || head.size() < *counts + counts_size) return;
  count_ = number_at(std::string_view(head).substr(*counts));
  records_size_ = number_at(std::string_view(head).substr(*counts + 4));
  by_alias_ = *counts + counts_size;
  by_host_ = by_alias_ + 4 * std::uint64_t{count_};
  records_ = by_host_ + 4 * std::uint64_t{count_};
  if (records_ + records_size_ == static_cast<std::uint64_t>(status.st_size)) table_state_ = Table::indexed;
}

std::optional<std::uint32_t> KeptAliasIndex::index_entry(std::uint64_t index_start, std::uint32_t i) const {
  char bytes[4];
  if (::pread(table_.get(), bytes, sizeof bytes, static_cast<off_t>(index_start + 4 * std::uint64_t{i})) != 4)
    return std::nullopt;
  return number_at(std::string_view(bytes, sizeof bytes));
}

std::optional<KeptAliasIndex::Record> KeptAliasIndex::record(std::uint32_t offset) const {
  if (offset >= records_size_) return std::nullopt;
  char bytes[most_record_size];
  std::size_t wanted = std::min<std::uint64_t>(sizeof bytes, records_size_ - offset);
  ssize_t got = ::pread(table_.get(), bytes, wanted, static_cast<off_t>(records_ + offset));
  if (got != static_cast<ssize_t>(wanted)) return std::nullopt;
  std::string_view view(bytes, wanted);
  std::size_t alias_end = view.find('\0');
  if (alias_end == std::string_view::npos) return std::nullopt;
  std::size_t host_end = view.find('\0', alias_end + 1);
  if (host_end == std::string_view::npos) return std::nullopt;
  return Record{std::string(view.substr(0, alias_end)),
                std::string(view.substr(alias_end + 1, host_end - alias_end - 1))};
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

KeptAliasIndex::Answer KeptAliasIndex::host_keeping(std::string_view alias) const {
  if (table_state_ == Table::unreadable) return {};
  if (table_state_ == Table::none || !is_kept_alias(alias)) return {Found::no, {}};
  auto keeper = only_record(false, alias);
  if (!keeper) return {};
  if (!keeper->at || !may_keep_alias(keeper->at->host)) return {Found::no, {}};
  // The host name must keep this alias alone, as the alias is kept for it alone.
  auto back = only_record(true, keeper->at->host);
  if (!back || !back->at || back->at->alias != alias) return {};
  return {Found::yes, keeper->at->host};
}

KeptAliasIndex::Answer KeptAliasIndex::alias_kept_by(std::string_view host_name) const {
  if (table_state_ == Table::unreadable) return {};
  if (table_state_ == Table::none || !may_keep_alias(host_name)) return {Found::no, {}};
  auto kept = only_record(true, host_name);
  if (!kept) return {};
  if (!kept->at || !is_kept_alias(kept->at->alias)) return {Found::no, {}};
  auto back = only_record(false, kept->at->alias);
  if (!back || !back->at || back->at->host != host_name) return {};
  return {Found::yes, kept->at->alias};
}

}  // namespace platform
