#include "dosfs/area_kinds.h"

#include <algorithm>

#include "dosfs/host_directory.h"
#include "dosfs/known_folders.h"
#include "dosfs/name_shape.h"
#include "platform/ascii.h"

namespace dosfs {

using platform::DirectoryEntry;
using platform::EntryState;
using platform::FolderStamp;
using platform::Known;
using platform::stamp_of;
using platform::upper_ascii;

namespace {

// The kind of the folder, read from its every name; nothing when it cannot be read.
std::optional<AreaKind> read_area_kind(const std::filesystem::path& folder) {
  AreaKind kind{true, true, {}};
  bool read = host_directory().list(folder, [&](const DirectoryEntry& entry) {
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
  });
  if (!read) return std::nullopt;
  std::sort(kind.lower_names.begin(), kind.lower_names.end());
  return kind;
}

// The folder's stamp now, when it is a folder.
std::optional<FolderStamp> folder_stamp(const std::filesystem::path& folder) {
  EntryState state = host_directory().state(folder, true);
  if (state.known != Known::found || !S_ISDIR(state.status.st_mode)) return std::nullopt;
  return stamp_of(state.status);
}

}  // namespace

void copied_into_area(const std::filesystem::path& folder) {
  if (std::optional<FolderStamp> now = folder_stamp(folder)) copied_over(*now);
}

std::shared_ptr<const AreaKind> area_kind(const std::filesystem::path& folder) {
  std::optional<FolderStamp> stamp = folder_stamp(folder);
  if (!stamp) return nullptr;
  if (const KnownFolder* known = known_folder(*stamp); known != nullptr && known->kind) return known->kind;
  const timespec read_start = host_directory().now();
  std::optional<AreaKind> read = read_area_kind(folder);
  if (!read) return nullptr;
  auto kind = std::make_shared<const AreaKind>(std::move(*read));
  know_kind(*stamp, is_settled(*stamp, read_start), kind);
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
