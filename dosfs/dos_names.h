// DOS names of host directory entries: 8.3 names in upper case, short aliases for the rest.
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

#include "dosfs/kept_dos_names.h"
#include "dosfs/lookup.h"
#include "dosfs/name_shape.h"
#include "platform/file_service.h"

namespace dosfs {

// The upper/lower spellings of a name, as a host that tells case apart may hold it; each letter
// doubles them. Numbered from 0 (all upper case) in host-name order, since upper-case letters sort
// before lower-case ones.
class Spellings {
 public:
  explicit Spellings(std::string_view name);
  std::uint64_t count() const { return std::uint64_t{1} << letters_.size(); }
  // Past 2^5 of them, trying them all costs more than reading the folder, unless the folder is
  // large: its size in bytes tells roughly how many entries it holds (some 20 to 30 bytes each),
  // and trying a spelling costs about as much as reading two entries.
  bool cheaper_than_reading(const platform::HostEntry& folder) const;
  // The spelling numbered so, made in place.
  const std::string& spelling(std::uint64_t number);

 private:
  std::string spelling_;
  std::vector<std::size_t> letters_;
};

// One entry of a directory as the name table keeps it.
struct NamedEntry {
  std::string host_name;
  std::string dos_name;
  bool directory = false;
  bool alias_kept = false;  // the DOS name is the alias kept for the entry from before
};

// The DOS names of one host directory, read once. The entries are sorted by host name (byte order)
// and each is given its DOS name: an entry keeps the alias it was given before (`kept`), then plain
// names are taken, then aliases are made, and no alias equals another entry's DOS name. Looked up
// by DOS name (case-blind) or by host name through hash maps.
class DosNameTable {
 public:
  explicit DosNameTable(std::vector<NamedEntry> entries, const KeptAliases& kept = {});
  DosNameTable(std::vector<NamedEntry> entries, KeptAliasReader& kept);
  // The lookups point into the entries: a table stays where it was made.
  DosNameTable(const DosNameTable&) = delete;
  DosNameTable& operator=(const DosNameTable&) = delete;

  const std::vector<NamedEntry>& entries() const { return entries_; }
  const NamedEntry* find_dos(std::string_view dos_name) const;
  const NamedEntry* find_host(std::string_view host_name) const;
  // The entries whose DOS name is not their own host name, with it, in host-name order: what is
  // kept for later (views into the entries). `only_kept`: those that kept theirs from before.
  AliasesToKeep aliases_to_keep(bool only_kept = false) const;

  // The empty table of a folder that could not be listed, with the host's refusal.
  static std::shared_ptr<const DosNameTable> unlisted(platform::Status why);
  // Done, or why the folder could not be listed.
  const platform::Status& listing() const { return listing_; }

 private:
  platform::Status listing_;
  std::vector<NamedEntry> entries_;
  std::unordered_map<std::string_view, std::size_t> by_dos_;
  mutable std::unordered_map<std::string_view, std::size_t> by_host_;
};

// The name table of a host directory; an empty table with the refusal when it cannot be listed,
// which is neither held nor written to the kept table (the aliases kept stay). Its aliases are
// kept between processes and runs (kept_dos_names.h), so that an alias stays with its file while
// the file exists. A table is held with what else is known of the folder, and used again while
// that holds (known_folders.h).
std::shared_ptr<const DosNameTable> dos_name_table(const std::filesystem::path& host_directory);

// Drops the held table of a directory (after this process changed its entries).
void forget_dos_name_table(const std::filesystem::path& host_directory);

// Each entry of a host directory that `wanted` takes, in the directory's DOS order, with what
// stat(2) tells of it (its link followed, else the link itself), or nullptr when neither answers.
// The aliases are a function of the entries alone (given in sorted order of the host names), so
// every process agrees on them; an entry that is turned down is not stated. An unreadable
// directory has none.
void list_dos_entries(const std::filesystem::path& host_directory,
                      const std::function<bool(const NamedEntry&)>& wanted,
                      const std::function<void(const NamedEntry&, const platform::HostEntry*)>& take);

// Who holds a DOS name in a host directory, found by key instead of reading the whole directory:
// the entry that keeps it as its alias (kept_dos_names.h), else the first, in host-name order, of
// the entries spelt as the name in some case that keep no alias of their own, tried by their
// spellings on the host. What is used again is only what is still true (a table this process
// read of a folder unchanged since, answers for a kept table file unchanged since), so a folder
// changed from outside is seen as it is.
// The name found is the holder's host name. `none` for a name with "~" says only that no entry keeps it or is
// spelt so: the whole table may still give it to a newcomer as a fresh alias, one that no table has given out
// yet. `unknown` for a name that is no 8.3 name, or has more spellings than are worth trying in a folder of
// its size (each letter doubles them), or when the directory or its kept table cannot be read by key: the
// whole table decides then.
Lookup find_holder(const std::filesystem::path& host_directory, std::string_view dos_name);
// The same, for a directory whose stat(2) the caller has just taken (`folder`), so that a walk
// down a path asks the host about each directory once.
Lookup find_holder(const std::filesystem::path& host_directory, const platform::HostEntry& folder,
                   std::string_view dos_name);

// The DOS name of a host directory's entry: its own name, or the alias that it keeps, else
// through the directory's table; empty for an entry that has none.
std::string dos_name_of_entry(const std::filesystem::path& host_directory, const std::string& host_name);

// The host name that a file copied into a host directory under a DOS name lands on: the entry that
// keeps the name as its alias or is spelt so, else the name itself. A fresh alias, one that no
// table has given out, is no entry's yet: the copy takes it under that very name, and the newcomer
// that the whole table would have given it to gets another. The holder is found by key
// (find_holder), so that a copy into a full file area need not read the area's every name.
std::string copy_host_name(const std::filesystem::path& host_directory, const std::string& dos_name);

}  // namespace dosfs
