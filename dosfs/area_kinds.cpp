#include "dosfs/area_kinds.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "dosfs/name_shape.h"
#include "platform/ascii.h"

namespace dosfs {

using platform::upper_ascii;

namespace {

std::vector<AreaKind> area_kinds;

AreaKind* area_kind_of(dev_t device, ino_t inode) {
  for (AreaKind& kind : area_kinds)
    if (kind.device == device && kind.inode == inode) return &kind;
  return nullptr;
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The kind of the folder open as `folder_fd`, read from its every name; nothing when it cannot be
// read.
std::optional<AreaKind> read_area_kind(int folder_fd, const struct stat& folder) {
  int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  AreaKind kind{folder.st_dev, folder.st_ino, folder.st_mtim, true, true, {}};
  while (dirent* entry = ::readdir(entries)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (is_upper_short_name(name)) continue;
    kind.only_upper = false;
    if (!kind.lower_known || !is_short_name(name)) continue;
    if (kind.lower_names.size() == most_lower_names) {
      kind.lower_known = false;
      kind.lower_names.clear();
    } else {
      kind.lower_names.emplace_back(name);
    }
  }
  ::closedir(entries);
  std::sort(kind.lower_names.begin(), kind.lower_names.end());
  return kind;
}

}  // namespace

void know_area_kind(const AreaKind& kind) {
  if (AreaKind* known = area_kind_of(kind.device, kind.inode))
    *known = kind;
  else
    area_kinds.push_back(kind);
}

const std::vector<AreaKind>& known_area_kinds() { return area_kinds; }

void copied_into_area(const std::filesystem::path& folder) {
  struct stat now {};
  if (::stat(folder.c_str(), &now) != 0) return;
  if (AreaKind* known = area_kind_of(now.st_dev, now.st_ino)) known->modified = now.st_mtim;
}

const AreaKind* known_area_kind(const struct stat& folder) {
  const AreaKind* known = area_kind_of(folder.st_dev, folder.st_ino);
  return known != nullptr && same_time(known->modified, folder.st_mtim) ? known : nullptr;
}

const AreaKind* area_kind(int folder_fd) {
  struct stat folder {};
  if (::fstat(folder_fd, &folder) != 0) return nullptr;
  if (const AreaKind* known = known_area_kind(folder)) return known;
  std::optional<AreaKind> read = read_area_kind(folder_fd, folder);
  if (!read) return nullptr;
  know_area_kind(*read);
  return area_kind_of(folder.st_dev, folder.st_ino);
}

std::optional<std::vector<std::string>> spellings_in_area(const AreaKind& area, std::string_view upper_name) {
  if (!area.lower_known) return std::nullopt;
  std::vector<std::string> spellings{std::string(upper_name)};
  for (const std::string& name : area.lower_names)
    if (upper_ascii(name) == upper_name) spellings.push_back(name);
  return spellings;
}

}  // namespace dosfs
