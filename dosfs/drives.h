// Drive letters mapped onto host directories, and DOS paths resolved to host paths.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/file_service.h"

namespace dosfs {

enum class Resolve {
  found,         // host names an existing entry
  missing_leaf,  // the directories exist, the last component does not: host is where DOS would create it
  missing_path,  // a directory of the path does not exist
  no_drive,      // the drive letter is not mapped
};

struct Resolution {
  Resolve status = Resolve::no_drive;
  std::filesystem::path host;
  // For a found entry: what the host told of it (links followed) as it was resolved, so that a
  // caller checks its kind without asking the host again; nothing when the host did not answer.
  std::optional<platform::HostEntry> entry;
  bool is_directory() const {
    return status == Resolve::found && entry && entry->kind == platform::HostEntry::Kind::directory;
  }
};

class Drives {
 public:
  using Environment = std::map<std::string, std::string>;

  // The drives that the given environment sets up by the rules of from_environment (which reads
  // the process's own environment once and keeps the result).
  explicit Drives(const Environment& environment);

  // QUILLDOCK_DRIVE_<LETTER>=<host directory> maps a letter (an empty value unmaps it); without
  // a setting C: is ${XDG_DATA_HOME:-$HOME/.local/share}/quilldock/c (made, with TEMP, on first use)
  // and Z: is the host root.
  static const Drives& from_environment();

  std::optional<std::filesystem::path> root(char letter) const;

  // The drive whose root holds the working directory (the deepest such root), and the working
  // directory below that root in DOS form without a leading backslash ("UPLOADS\NEW", "" at the root).
  // Every drive whose root holds the working directory has its current directory there; any other
  // mapped drive is at its root ("").
  std::optional<char> current_drive() const;
  std::optional<std::string> current_directory(char letter) const;

  // A full DOS path ("C:\TEMP\FILES.BBS", "/" also a separator) to a host path, component by
  // component, case-blind, through the directories' 8.3 aliases.
  Resolution resolve(const std::string& dos_path) const;

  // True for a found entry that is, or lies below, a symbolic link to a place outside the root
  // of the drive it was reached through: a file an upload folder points at elsewhere on the host
  // (~/.ssh/id_rsa, /etc/shadow). Such a file is never read or copied; links within the drive
  // work as the entries they name.
  // `real`, when given, gets the real path that was checked (for the caller to open that one).
  bool reaches_outside(const Resolution& where, std::filesystem::path* real = nullptr) const;

  // The DOS path of a host path under a mapped root, or nothing.
  std::optional<std::string> dos_path_of(const std::filesystem::path& host) const;

 private:
  struct Root {
    std::filesystem::path path;       // absolute, as the setting names it
    std::filesystem::path canonical;  // symbolic links resolved, to match the working directory
  };
  struct Place {
    char letter = 0;
    std::filesystem::path below;  // the part of the host path under the drive's root
  };
  std::optional<Place> deepest_holding(const std::filesystem::path& host) const;

  std::array<std::optional<Root>, 26> roots_;
};

}  // namespace dosfs
