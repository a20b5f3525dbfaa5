#include "dosfs/area_kinds.h"

#include <algorithm>

#include "dosfs/host_files.h"
#include "dosfs/name_shape.h"
#include "platform/ascii.h"

namespace dosfs {

using platform::FolderEntry;
using platform::FolderStamp;
using platform::HostEntry;
using platform::upper_ascii;

namespace {

std::vector<AreaKind> area_kinds;

AreaKind* area_kind_of(std::uint64_t device, std::uint64_t inode) {
  for (AreaKind& kind : area_kinds)
    if (kind.stamp.device == device && kind.stamp.inode == inode) return &kind;
  return nullptr;
}

// The kind of the folder, read from its every name; nothing when it cannot be read.
std::optional<AreaKind> read_area_kind(const std::filesystem::path& folder, const FolderStamp& stamp) {
  AreaKind kind{stamp, true, true, {}};
  bool read = host_files()
                  .list_entries(folder,
                                [&](const FolderEntry& entry) {
                                  if (is_upper_short_name(entry.name)) return true;
                                  kind.only_upper = false;
                                  if (!kind.lower_known || !is_short_name(entry.name)) return true;
                                  if (kind.lower_names.size() == most_lower_names) {
                                    kind.lower_known = false;
                                    kind.lower_names.clear();
                                  } else {
                                    kind.lower_names.push_back(entry.name);
                                  }
                                  return true;
                                })
                  .ok();
  if (!read) return std::nullopt;
  std::sort(kind.lower_names.begin(), kind.lower_names.end());
  return kind;
}

// The folder's stamp now, when it is a folder.
std::optional<FolderStamp> folder_stamp(const std::filesystem::path& folder) {
  platform::Result<HostEntry> state = host_files().stat(folder);
  if (!state.ok() || state.value.kind != HostEntry::Kind::directory) return std::nullopt;
  return platform::folder_stamp(state.value);
}

}  // namespace

void know_area_kind(const AreaKind& kind) {
  if (AreaKind* known = area_kind_of(kind.stamp.device, kind.stamp.inode))
    *known = kind;
  else
    area_kinds.push_back(kind);
}

const std::vector<AreaKind>& known_area_kinds() { return area_kinds; }

void copied_into_area(const std::filesystem::path& folder) {
  std::optional<FolderStamp> now = folder_stamp(folder);
  if (!now) return;
  if (AreaKind* known = area_kind_of(now->device, now->inode)) known->stamp = *now;
}

const AreaKind* known_area_kind(const FolderStamp& folder) {
  const AreaKind* known = area_kind_of(folder.device, folder.inode);
  return known != nullptr && known->stamp == folder ? known : nullptr;
}

const AreaKind* area_kind(const std::filesystem::path& folder) {
  std::optional<FolderStamp> stamp = folder_stamp(folder);
  if (!stamp) return nullptr;
  if (const AreaKind* known = known_area_kind(*stamp)) return known;
  std::optional<AreaKind> read = read_area_kind(folder, *stamp);
  if (!read) return nullptr;
  know_area_kind(*read);
  return area_kind_of(stamp->device, stamp->inode);
}

std::optional<std::vector<std::string>> spellings_in_area(const AreaKind& area, std::string_view upper_name) {
  if (!area.lower_known) return std::nullopt;
  std::vector<std::string> spellings{std::string(upper_name)};
  for (const std::string& name : area.lower_names)
    if (upper_ascii(name) == upper_name) spellings.push_back(name);
  return spellings;
}

}  // namespace dosfs
