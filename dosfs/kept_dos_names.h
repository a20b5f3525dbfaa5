// The aliases given to a host directory's entries, kept between processes and runs, so that a
// DOS name given to a host file stays with that file while it exists: a newcomer whose name sorts
// first cannot take over an alias that the sysop has already seen.
//
// Each directory (known by its device and inode) has a file of its own in
// ${XDG_STATE_HOME:-$HOME/.local/state}/quilldock/names: a first line, the folder's canonical
// path ended by a NUL byte (a table left by a removed folder whose inode came back is not used),
// then the number of aliases and the bytes of their records (32-bit little-endian), an index of the
// records by alias and one by host name (their 32-bit offsets), then an alias and a host name,
// each ended by a NUL byte, for every entry whose DOS name is not its own host name, in host-name
// order. The index lets one alias or one host name be found without reading the rest, so a copy
// out of a folder of thousands of long names costs no more than one out of a small folder; the
// records' order lets a whole folder be named while its table is read a block at a time.
// The table is read and written under an advisory lock on a companion ".lock" file, and replaced
// by rename, so that every process of every run sees a whole table and gives out each alias once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dosfs/lookup.h"
#include "platform/file_service.h"

namespace dosfs {

// Host name to alias.
using KeptAliases = std::unordered_map<std::string, std::string>;

// One kept alias: views of a host name and its alias.
struct KeptAlias {
  std::string_view host;
  std::string_view alias;
};

// Kept aliases handed out in host-name order (byte order), the order in which a folder's entries
// are named: the alias kept for each host name asked, the names asked in increasing order.
class KeptAliasReader {
 public:
  virtual ~KeptAliasReader() = default;
  virtual std::optional<std::string_view> alias_for(std::string_view host) = 0;
};

// Kept aliases held in memory.
class KeptAliasList final : public KeptAliasReader {
 public:
  KeptAliasList() = default;
  explicit KeptAliasList(const KeptAliases& aliases);
  // Takes records "ALIAS\0host\0" in any order; a record that is no alias is left out.
  explicit KeptAliasList(std::string records);
  std::optional<std::string_view> alias_for(std::string_view host) override;

 private:
  void sort();
  std::string records_;  // the bytes that the views of a list made from records point into
  std::vector<KeptAlias> by_host_;
  std::size_t next_ = 0;
};

// The aliases to write, in host-name order: how many, and the one at each place.
struct AliasesToKeep {
  std::size_t count = 0;
  std::function<KeptAlias(std::size_t)> at;
};

// Aliases that a run has shown and that its state folder could not keep: the run hands them to
// each command it starts, and they hold in this process before any kept table, so that a name
// once shown stays with its file for as long as the run lasts. A process holds the aliases it
// gives and cannot keep, and those it is handed.
struct FolderAliases {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  KeptAliases aliases;  // host name to alias
};
void hold_shown_aliases(FolderAliases folder);
// What this process holds for the folder: the alias of a host name, or the host name of an alias.
std::optional<std::string> shown_alias_of(std::uint64_t device, std::uint64_t inode,
                                          std::string_view host_name);
std::optional<std::string> shown_holder_of(std::uint64_t device, std::uint64_t inode, std::string_view alias);
// Every folder's aliases that this process holds.
std::vector<FolderAliases> unkept_aliases();

// The folder that holds the kept tables, from XDG_STATE_HOME (absolute) or HOME; nothing when
// neither is set, or when it or the state folder is another user's or may be written by others.
std::optional<std::filesystem::path> kept_dos_names_folder();

// The kept table of one directory, held locked from open() to the end of the object. Its aliases
// are read as they are asked for, and written as they are made, so that the table of a folder of
// a million long names is never held whole.
class KeptDosNames {
 public:
  // Nothing when there is no state folder or it cannot be made: names are then given as if
  // nothing were kept.
  static std::optional<KeptDosNames> open(const std::filesystem::path& directory, std::uint64_t device,
                                          std::uint64_t inode);

  // True when a table was written for the directory.
  static bool exists(std::uint64_t device, std::uint64_t inode);

  // The aliases as last written (none for a table that is missing or damaged), in one pass.
  KeptAliasReader& aliases() { return *aliases_; }

  // Replaces the table by these aliases unless the file holds them already, in today's form;
  // false when it could not be written.
  bool write(const AliasesToKeep& aliases);

 private:
  KeptDosNames(std::unique_ptr<platform::FileLock> lock, std::filesystem::path table, std::string folder);
  bool holds_already(const AliasesToKeep& aliases) const;
  std::unique_ptr<platform::FileLock> lock_;
  std::filesystem::path table_;
  std::string folder_;
  std::unique_ptr<KeptAliasReader> aliases_;
};

// One directory's kept table, read by key. It is read without the lock: a table is only ever
// replaced whole, so the one opened stays whole, and an alias kept for an existing file never
// changes while the file exists.
class KeptAliasIndex {
 public:
  KeptAliasIndex(const std::filesystem::path& directory, std::uint64_t device, std::uint64_t inode);

  // The host name that keeps this alias, and the alias that this host name keeps; `none` when
  // nothing is kept for the folder. `unknown` when the table cannot be read by key (damaged, or of
  // the earlier form without the index), or holds the alias or the host name twice: only the
  // whole table can tell then.
  // Aliases that the run holds (hold_shown_aliases) answer first.
  Lookup host_keeping(std::string_view alias) const;
  Lookup alias_kept_by(std::string_view host_name) const;

 private:
  std::optional<std::uint32_t> index_entry(std::uint64_t index_start, std::uint32_t i) const;
  struct Record {
    std::string alias;
    std::string host;
  };
  std::optional<Record> record(std::uint32_t offset) const;
  // The place in the index of the first record whose key is not below `key`, the record there
  // and the one after it (to see a key given twice); nothing when the table cannot be read.
  struct Probe {
    std::optional<Record> at, next;
  };
  std::optional<Probe> lower_bound(std::uint64_t index_start, bool by_host, std::string_view key) const;
  // The one record with this alias or host name (`at` empty when there is none); nothing when the
  // table cannot be read or holds the key twice.
  std::optional<Probe> only_record(bool by_host, std::string_view key) const;

  void read_table() const;
  // `size` bytes of the table from `start` through the blocks read so far (both searches of a
  // lookup, and the head and the index, touch the same few blocks), fewer at its end.
  std::string read_at(std::uint64_t start, std::size_t size) const;
  // Either lookup: the record with this host name (`by_host`) or alias, and the other name in it,
  // read from the table.
  Lookup kept_for(bool by_host, std::string_view key) const;
  Lookup kept_in_table(bool by_host, std::string_view key) const;

  // none: nothing kept; unread: a table is there, opened when a lookup first needs it.
  enum class Table { none, unread, indexed, unreadable };
  std::filesystem::path table_;
  platform::FileStamp stamp_;  // the table's when the index was made
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::string folder_;  // the directory's canonical path, which the table must be for
  mutable std::unique_ptr<const platform::ReadableFile> file_;  // the table, once opened
  mutable Table table_state_ = Table::none;
  mutable std::uint32_t count_ = 0;
  mutable std::uint64_t by_alias_ = 0, by_host_ = 0, records_ = 0, records_size_ = 0;
  mutable std::vector<std::pair<std::uint64_t, std::string>> blocks_;  // by block number
};

}  // namespace dosfs
