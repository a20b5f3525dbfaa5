// The aliases given to a host directory's entries, kept between processes and runs, so that a
// DOS name given to a host file stays with that file while it exists: a newcomer whose name sorts
// first cannot take over an alias that the sysop has already seen.
//
// Each directory (known by its device and inode) has a file of its own in
// ${XDG_STATE_HOME:-$HOME/.local/state}/quilldock/names: a first line, the folder's canonical
// path (a table left by a removed folder whose inode came back is not used), then an alias and a
// host name, each ended by a NUL byte, for every entry whose DOS name is not its own host name. It is
// read and written under an advisory lock on a companion ".lock" file, and replaced by rename,
// so that every process of every run sees a whole table and gives out each alias once.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/unique_fd.h"

namespace platform {

// Host name to alias.
using KeptAliases = std::unordered_map<std::string, std::string>;

// The folder that holds the kept tables, from XDG_STATE_HOME (absolute) or HOME; nothing when
// neither is set.
std::optional<std::filesystem::path> kept_dos_names_folder();

// The kept table of one directory, held locked from open() to the end of the object.
class KeptDosNames {
 public:
  // Nothing when there is no state folder or it cannot be made: names are then given as if
  // nothing were kept.
  static std::optional<KeptDosNames> open(const std::filesystem::path& directory, dev_t device, ino_t inode);

  // True when a table was written for the directory.
  static bool exists(dev_t device, ino_t inode);

  // The aliases as last written (none for a table that is missing or damaged).
  const KeptAliases& aliases() const { return aliases_; }

  // Replaces the table by these aliases (nothing when they are what it holds).
  void write(const KeptAliases& aliases);

 private:
  KeptDosNames(UniqueFd lock, std::filesystem::path table, std::string folder);
  UniqueFd lock_;
  std::filesystem::path table_;
  std::string folder_;
  KeptAliases aliases_;
};

}  // namespace platform
