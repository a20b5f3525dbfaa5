#include "dosfs/area_kinds.h"

#include <algorithm>

#include "dosfs/host_files.h"
#include "dosfs/known_folders.h"
#include "dosfs/name_shape.h"
#include "platform/ascii.h"

namespace dosfs {

using platform::FolderEntry;
using platform::FolderStamp;
using platform::HostEntry;
using platform::upper_ascii;

namespace {

// The kind of the folder, read from its every name; nothing when it cannot be read.
std::optional<AreaKind> read_area_kind(const std::filesystem::path& folder) {
  AreaKind kind{true, true, {}};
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

void copied_into_area(const std::filesystem::path& folder) {
  if (std::optional<FolderStamp> now = folder_stamp(folder)) copied_over(*now);
}

std::shared_ptr<const AreaKind> area_kind(const std::filesystem::path& folder) {
  platform::Result<HostEntry> state = host_files().stat(folder);
  if (!state.ok()) return nullptr;
  return area_kind(folder, state.value);
}

std::shared_ptr<const AreaKind> area_kind(const std::filesystem::path& folder, const HostEntry& state) {
  if (state.kind != HostEntry::Kind::directory) return nullptr;
  const FolderStamp stamp = platform::folder_stamp(state);
  if (const KnownFolder* known = known_folder(stamp); known != nullptr && known->kind) return known->kind;
  const timespec read_start = host_files().now();
  std::optional<AreaKind> read = read_area_kind(folder);
  if (!read) return nullptr;
  auto kind = std::make_shared<const AreaKind>(std::move(*read));
  know_kind(stamp, is_settled(stamp, read_start), kind);
  return kind;
}

std::optional<std::vector<std::string>> known_spellings(const FolderStamp& folder,
                                                        std::string_view upper_name) {
  const KnownFolder* known = known_folder(folder);
  if (known == nullptr || known->kind == nullptr || !known->kind->lower_known) return std::nullopt;
  std::vector<std::string> spellings{std::string(upper_name)};
  for (const std::string& name : known->kind->lower_names)
    if (upper_ascii(name) == upper_name) spellings.push_back(name);
  return spellings;
}

}  // namespace dosfs
