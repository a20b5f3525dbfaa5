// The host as the DOS naming rules (dosfs/) see it: a folder's names with their kinds, what one
// entry is, where a link leads, and the clock that tells a folder's change stamp old enough to
// trust. host_directory_on_disk() is the host's; a test may put another in its place
// (dosfs/host_directory.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// What the host could tell of something asked: found, nothing there, or it could not tell (a
// folder that may not be searched).
enum class Known { found, none, unknown };

// A folder as it was stated: its identity and its modification time. A cached answer about a
// folder is still true while the folder's stamp is the same.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  bool operator==(const FolderStamp& other) const {
    return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};
inline FolderStamp stamp_of(const struct stat& folder) {
  return {folder.st_dev, folder.st_ino, folder.st_mtim};
}

struct DirectoryEntry {
  std::string name;
  bool directory = false;  // a link to a directory counts as one
};

// What one path is: found, with what stat(2) told of it; none when nothing is there; unknown when
// the host could not tell.
struct EntryState {
  Known known = Known::unknown;
  struct stat status {};
};

class HostDirectory {
 public:
  virtual ~HostDirectory() = default;
  // Hands `take` the folder's entries, "." and ".." left out, in the host's order, one at a time
  // (an area of thousands of names is never held whole), until `take` answers false; false when
  // the folder cannot be read.
  virtual bool list(const std::filesystem::path& folder,
                    const std::function<bool(const DirectoryEntry&)>& take) = 0;
  // The path, a link followed (`follow`) or the link itself.
  virtual EntryState state(const std::filesystem::path& path, bool follow) = 0;
  // The path with every link followed, as the host finds it now; nothing when it cannot.
  virtual std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) = 0;
  // The time now, as the host stamps changes.
  virtual timespec now() = 0;
};

HostDirectory& host_directory_on_disk();

}  // namespace platform
