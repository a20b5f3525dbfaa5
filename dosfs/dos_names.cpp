#include "dosfs/dos_names.h"

#include "dosfs/area_kinds.h"
#include "dosfs/host_files.h"
#include "dosfs/kept_dos_names.h"
#include "dosfs/known_folders.h"
#include "platform/ascii.h"

#include <algorithm>

namespace dosfs {

using platform::FolderEntry;
using platform::FolderStamp;
using platform::HostEntry;
using platform::is_ascii_letter;
using platform::is_ascii_letter_or_digit;
using platform::Known;
using platform::known_of;
using platform::lower_ascii;
using platform::Result;
using platform::upper_ascii;

namespace {

// The DOS-valid characters of a piece of a host name, upper-cased, at most `limit` of them.
std::string dos_characters(std::string_view piece, std::size_t limit) {
  std::string out;
  for (char c : piece) {
    if (out.size() == limit) break;
    if (is_dos_character(static_cast<unsigned char>(c))) out += upper_ascii(c);
  }
  return out;
}

using DosIndex = std::unordered_map<std::string_view, std::size_t>;

// Gives an entry an alias NAME~N.EXT that no entry holds yet, remembering the next number to try
// for each stem and extension so that thousands of names with one prefix do not each count up
// from 1.
class AliasMaker {
 public:
  explicit AliasMaker(DosIndex& taken) : taken_(taken) {}

  void name(NamedEntry& entry, std::size_t index) {
    auto [stem, extension] = name_parts(entry.host_name);
    std::string base = dos_characters(stem, 6);
    std::string extension_characters = dos_characters(extension, 3);
    std::string suffix;
    if (!extension_characters.empty()) suffix = "." + extension_characters;

    std::uint32_t& next = next_number_[base + suffix];
    if (next == 0) next = 1;
    for (; next <= 9'999'999; ++next) {
      std::string digits = std::to_string(next);
      std::size_t keep = std::min(base.size(), 7 - digits.size());
      entry.dos_name = base.substr(0, keep) + "~" + digits + suffix;
      // The index keeps a view of the entry's own name, which stays put from here on.
      if (taken_.emplace(entry.dos_name, index).second) {
        ++next;
        return;
      }
    }
    entry.dos_name.clear();
  }

 private:
  DosIndex& taken_;
  std::unordered_map<std::string, std::uint32_t> next_number_;
};

// Sorts the entries and names them, filling the index of DOS names as it goes. An entry keeps
// the alias it was given before (`kept`, asked in host-name order as the entries go); then plain
// names are taken, then new aliases are made.
void name_entries(std::vector<NamedEntry>& entries, DosIndex& by_dos, KeptAliasReader& kept) {
  std::sort(entries.begin(), entries.end(),
            [](const NamedEntry& a, const NamedEntry& b) { return a.host_name < b.host_name; });
  by_dos.clear();
  by_dos.reserve(entries.size());
  std::vector<std::size_t> unnamed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    NamedEntry& entry = entries[i];
    entry.dos_name.clear();
    entry.alias_kept = false;
    // Only an alias ("~") is kept: a plain 8.3 name always belongs to the entry spelt so, and an
    // entry spelt as its own DOS name is never given an alias (a table that says otherwise is
    // not ours).
    std::optional<std::string_view> alias = kept.alias_for(entry.host_name);
    if (alias && alias->find('~') != std::string_view::npos && !is_own_dos_name(entry.host_name)) {
      entry.dos_name = *alias;
      if (by_dos.emplace(entry.dos_name, i).second) {
        entry.alias_kept = true;
        continue;
      }
      entry.dos_name.clear();
    }
    unnamed.push_back(i);
  }
  std::vector<std::size_t> needing_alias;
  for (std::size_t i : unnamed) {
    NamedEntry& entry = entries[i];
    if (is_short_name(entry.host_name)) {
      entry.dos_name = upper_ascii(entry.host_name);
      if (by_dos.emplace(entry.dos_name, i).second) continue;
      entry.dos_name.clear();
    }
    needing_alias.push_back(i);
  }
  AliasMaker maker(by_dos);
  for (std::size_t i : needing_alias) maker.name(entries[i], i);
}

Result<std::vector<NamedEntry>> read_entries(const std::filesystem::path& host_directory) {
  Result<std::vector<NamedEntry>> entries;
  entries.status = host_files().list_entries(host_directory, [&](const FolderEntry& entry) {
    entries.value.push_back(NamedEntry{entry.name, "", entry.directory});
    return true;
  });
  return entries;
}

// The folder's stamp as it is now; nothing when the host cannot state it.
std::optional<FolderStamp> stamp_now(const std::filesystem::path& folder) {
  Result<HostEntry> state = host_files().stat(folder);
  if (!state.ok()) return std::nullopt;
  return folder_stamp(state.value);
}

}  // namespace

Spellings::Spellings(std::string_view name) : spelling_(upper_ascii(name)) {
  for (std::size_t i = 0; i < spelling_.size(); ++i)
    if (is_ascii_letter(spelling_[i])) letters_.push_back(i);
}

bool Spellings::cheaper_than_reading(const HostEntry& folder) const {
  return count() <= 32 || count() <= folder.stamp.size / 64;
}

const std::string& Spellings::spelling(std::uint64_t number) {
  // The first letter is the highest bit: 0 upper, 1 lower.
  const std::size_t count = letters_.size();
  for (std::size_t j = 0; j < count; ++j) {
    char& c = spelling_[letters_[j]];
    c = (number >> (count - 1 - j)) & 1u ? lower_ascii(c) : upper_ascii(c);
  }
  return spelling_;
}

DosNameTable::DosNameTable(std::vector<NamedEntry> entries, const KeptAliases& kept)
    : entries_(std::move(entries)) {
  KeptAliasList list(kept);
  name_entries(entries_, by_dos_, list);
}

DosNameTable::DosNameTable(std::vector<NamedEntry> entries, KeptAliasReader& kept)
    : entries_(std::move(entries)) {
  name_entries(entries_, by_dos_, kept);
}

std::shared_ptr<const DosNameTable> DosNameTable::unlisted(platform::Status why) {
  auto table = std::make_shared<DosNameTable>(std::vector<NamedEntry>{});
  table->listing_ = std::move(why);
  return table;
}

AliasesToKeep DosNameTable::aliases_to_keep(bool only_kept) const {
  auto places = std::make_shared<std::vector<std::uint32_t>>();
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    const NamedEntry& entry = entries_[i];
    bool alias = !entry.dos_name.empty() &&
                 !(is_short_name(entry.host_name) && upper_ascii(entry.host_name) == entry.dos_name);
    if (alias && (entry.alias_kept || !only_kept)) places->push_back(i);
  }
  return {places->size(), [this, places](std::size_t i) {
            const NamedEntry& entry = entries_[(*places)[i]];
            return KeptAlias{entry.host_name, entry.dos_name};
          }};
}

const NamedEntry* DosNameTable::find_dos(std::string_view dos_name) const {
  auto found = by_dos_.find(upper_ascii(dos_name));
  return found == by_dos_.end() ? nullptr : &entries_[found->second];
}

const NamedEntry* DosNameTable::find_host(std::string_view host_name) const {
  // Made on the first use only: resolving DOS paths never needs it.
  if (by_host_.empty()) {
    by_host_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) by_host_.emplace(entries_[i].host_name, i);
  }
  auto found = by_host_.find(host_name);
  return found == by_host_.end() ? nullptr : &entries_[found->second];
}

namespace {

// The table this process read of a folder, while it holds (known_folders.h); nothing else.
std::shared_ptr<const DosNameTable> table_still_true(const FolderStamp& stamp) {
  const KnownFolder* known = known_folder(stamp);
  return known != nullptr ? known->table : nullptr;
}

// The aliases that a folder's table is named with: those that the run holds first, then the kept
// table's (none without one).
class HeldFirst final : public KeptAliasReader {
 public:
  HeldFirst(dev_t device, ino_t inode, KeptAliasReader* kept) : device_(device), inode_(inode), kept_(kept) {}
  std::optional<std::string_view> alias_for(std::string_view host) override {
    if (auto alias = shown_alias_of(device_, inode_, host)) {
      alias_ = std::move(*alias);
      return alias_;
    }
    return kept_ ? kept_->alias_for(host) : std::nullopt;
  }

 private:
  dev_t device_;
  ino_t inode_;
  KeptAliasReader* kept_;
  std::string alias_;
};

// The aliases of a table that could not be kept, for the run to hold.
void note_unkept(const DosNameTable& table, const FolderStamp& folder) {
  FolderAliases unkept{folder.device, folder.inode, {}};
  AliasesToKeep aliases = table.aliases_to_keep();
  for (std::size_t i = 0; i < aliases.count; ++i) {
    KeptAlias alias = aliases.at(i);
    if (alias.alias.find('~') != std::string_view::npos) unkept.aliases.emplace(alias.host, alias.alias);
  }
  if (!unkept.aliases.empty()) hold_shown_aliases(std::move(unkept));
}

}  // namespace

std::shared_ptr<const DosNameTable> dos_name_table(const std::filesystem::path& folder) {
  std::optional<FolderStamp> stamp = stamp_now(folder);
  if (stamp)
    if (auto table = table_still_true(*stamp)) return table;

  timespec read_start = host_files().now();
  Result<std::vector<NamedEntry>> listed = read_entries(folder);
  if (!listed.ok()) return DosNameTable::unlisted(listed.status);
  std::vector<NamedEntry> entries = std::move(listed.value);
  std::shared_ptr<const DosNameTable> table;
  // A folder whose entries all hold their own names, and that never gave an alias, touches no
  // kept table. Else the kept aliases are read, the entries named and the new aliases written
  // under one lock, the entries read again under it unless the folder is unchanged since, so that
  // two processes never give one alias to two files.
  bool may_give_aliases = std::any_of(entries.begin(), entries.end(), [](const NamedEntry& entry) {
    return !is_own_dos_name(entry.host_name);
  });
  // The table is kept for later only while the folder could be stated throughout.
  bool stated = stamp.has_value();
  if (stated && (may_give_aliases || KeptDosNames::exists(stamp->device, stamp->inode))) {
    if (auto kept = KeptDosNames::open(folder, stamp->device, stamp->inode)) {
      bool unchanged = stamp_now(folder) == stamp && is_settled(*stamp, read_start);
      if (!unchanged) {
        listed = read_entries(folder);
        if (!listed.ok()) return DosNameTable::unlisted(listed.status);
        entries = std::move(listed.value);
        if (std::optional<FolderStamp> again = stamp_now(folder))
          stamp = again;
        else
          stated = false;
        read_start = host_files().now();
      }
      HeldFirst aliases(stamp->device, stamp->inode, &kept->aliases());
      table = std::make_shared<const DosNameTable>(std::move(entries), aliases);
      if (!kept->write(table->aliases_to_keep())) note_unkept(*table, *stamp);
    }
  }
  if (!table) {
    FolderStamp none;
    const FolderStamp& at = stamp ? *stamp : none;
    HeldFirst aliases(at.device, at.inode, nullptr);
    table = std::make_shared<const DosNameTable>(std::move(entries), aliases);
    if (stated && may_give_aliases) note_unkept(*table, at);
  }
  if (stated) know_table(*stamp, is_settled(*stamp, read_start), table);
  return table;
}

void forget_dos_name_table(const std::filesystem::path& host_directory) {
  if (std::optional<FolderStamp> stamp = stamp_now(host_directory)) forget_table(*stamp);
}

void list_dos_entries(const std::filesystem::path& host_directory,
                      const std::function<bool(const NamedEntry&)>& wanted,
                      const std::function<void(const NamedEntry&, const HostEntry*)>& take) {
  auto table = dos_name_table(host_directory);
  platform::FileService& host = host_files();
  for (const NamedEntry& named : table->entries()) {
    if (named.dos_name.empty() || !wanted(named)) continue;
    const std::filesystem::path path = host_directory / named.host_name;
    Result<HostEntry> state = host.stat(path);
    if (!state.ok()) state = host.lstat(path);
    take(named, state.ok() ? &state.value : nullptr);
  }
}

Lookup find_holder(const std::filesystem::path& host_directory, std::string_view dos_name) {
  if (!is_short_name(dos_name)) return {};
  const Result<HostEntry> folder_state = host_files().stat(host_directory);
  if (!folder_state.ok()) return {};
  return find_holder(host_directory, folder_state.value, dos_name);
}

Lookup find_holder(const std::filesystem::path& host_directory, const HostEntry& folder,
                   std::string_view dos_name) {
  Lookup lookup;
  if (!is_short_name(dos_name) || folder.kind != HostEntry::Kind::directory) return lookup;
  platform::FileService& host = host_files();
  // A table this process read of the folder, still true, answers at once: its aliases are given out.
  if (auto table = table_still_true(folder_stamp(folder))) {
    const NamedEntry* entry = table->find_dos(dos_name);
    lookup.known = entry != nullptr ? Known::found : Known::none;
    if (entry != nullptr) lookup.name = entry->host_name;
    return lookup;
  }
  Spellings spellings(dos_name);
  const std::string upper = spellings.spelling(0);
  // What is known of the area names the few spellings that stand there; else every spelling is
  // tried, and where that costs more than reading the folder, the first is tried even so: the name
  // as it stands is the one most often there.
  const std::optional<std::vector<std::string>> in_area = known_spellings(folder_stamp(folder), upper);
  const bool only_the_first = !in_area && !spellings.cheaper_than_reading(folder);
  const std::uint64_t count = in_area ? in_area->size() : spellings.count();
  // Whether an entry is spelt so: found, none, or unknown when the host cannot tell.
  auto spelt = [&](const std::string& name) { return known_of(host.lstat(host_directory / name)); };

  std::optional<KeptAliasIndex> kept;  // opened when first needed: most names need none
  auto kept_table = [&]() -> const KeptAliasIndex& {
    if (!kept) kept.emplace(host_directory, folder.stamp.device, folder.stamp.inode);
    return *kept;
  };
  // Kept aliases come first; every alias has a "~", so a name without one is never kept.
  if (upper.find('~') != std::string::npos) {
    Lookup keeper = kept_table().host_keeping(upper);
    if (keeper.known == Known::unknown) return lookup;
    if (keeper.known == Known::found && spelt(keeper.name) == Known::found) {
      lookup.known = Known::found;
      lookup.name = keeper.name;
      return lookup;
    }
  }
  for (std::uint64_t number = 0; number < count; ++number) {
    if (number > 0 && only_the_first) return lookup;  // the rest is left to the whole table
    const std::string& spelling = in_area ? (*in_area)[number] : spellings.spelling(number);
    const Known there = spelt(spelling);
    if (there == Known::unknown) return lookup;  // the spelling may exist unseen: only the table can tell
    if (there == Known::none) continue;
    // An entry that keeps an alias of its own (readme.txt as README~1.TXT, given when README.TXT
    // was there) leaves its plain name to the next spelling; one spelt as its own DOS name never
    // keeps one.
    if (!is_own_dos_name(spelling)) {
      Lookup own = kept_table().alias_kept_by(spelling);
      if (own.known == Known::unknown) return lookup;
      if (own.known == Known::found) continue;
    }
    lookup.known = Known::found;
    lookup.name = spelling;
    return lookup;
  }
  lookup.known = Known::none;
  return lookup;
}

std::string dos_name_of_entry(const std::filesystem::path& host_directory, const std::string& host_name) {
  platform::FileService& host = host_files();
  if (host_name.empty() || !host.lstat(host_directory / host_name).ok()) return {};
  if (is_own_dos_name(host_name)) return host_name;
  const Result<HostEntry> folder_state = host.stat(host_directory);
  if (!folder_state.ok()) return {};
  const HostEntry& folder = folder_state.value;
  if (auto table = table_still_true(folder_stamp(folder))) {
    const NamedEntry* entry = table->find_host(host_name);
    if (entry != nullptr) return entry->dos_name;
  }
  // A kept alias is the entry's own: the answer rules out another entry keeping the same one.
  KeptAliasIndex kept(host_directory, folder.stamp.device, folder.stamp.inode);
  Lookup alias = kept.alias_kept_by(host_name);
  if (alias.known == Known::found) return alias.name;
  if (alias.known == Known::none && is_short_name(host_name)) {
    // An 8.3 name in another case (readme.txt) holds its plain name unless it is taken.
    Lookup plain = find_holder(host_directory, folder, upper_ascii(host_name));
    if (plain.known == Known::found && plain.name == host_name) return upper_ascii(host_name);
  }
  const NamedEntry* entry = dos_name_table(host_directory)->find_host(host_name);
  return entry == nullptr ? std::string() : entry->dos_name;
}

std::string copy_host_name(const std::filesystem::path& host_directory, const std::string& dos_name) {
  Lookup holder = find_holder(host_directory, dos_name);
  if (holder.known == Known::found) return holder.name;
  if (holder.known == Known::none) return dos_name;
  // The same answer from the whole table, which is not written back: a fresh alias that it gives
  // is given out to nobody. The kept table is written anew in today's form when it is of an
  // earlier one, so that the next copy finds its names by key.
  std::optional<FolderStamp> folder = stamp_now(host_directory);
  if (!folder) return dos_name;
  auto kept = KeptDosNames::open(host_directory, folder->device, folder->inode);
  Result<std::vector<NamedEntry>> listed = read_entries(host_directory);
  if (!listed.ok()) return dos_name;
  HeldFirst aliases(folder->device, folder->inode, kept ? &kept->aliases() : nullptr);
  DosNameTable table(std::move(listed.value), aliases);
  if (kept) kept->write(table.aliases_to_keep(true));
  const NamedEntry* entry = table.find_dos(dos_name);
  if (entry == nullptr) return dos_name;
  return entry->alias_kept || upper_ascii(entry->host_name) == upper_ascii(dos_name) ? entry->host_name
                                                                                     : dos_name;
}

}  // namespace dosfs
