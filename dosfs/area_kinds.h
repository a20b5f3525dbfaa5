// What is known of a file area's names: whether they are all upper-case 8.3 names, and its 8.3
// names in another case. Reading a large area for every copy would cost more than the copy, so a
// kind is held with what else is known of the folder (known_folders.h), as of the folder's stamp
// then; a copy of ours keeps it (`copied_into_area`).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace dosfs {

struct AreaKind {
  bool only_upper = false;  // every entry is named as an upper-case 8.3 name
  // The area's 8.3 host names that are not in upper case ("readme.txt"), sorted: beside the
  // upper-case spelling of an 8.3 name, the only entries that can be spelt as it. Known for an area
  // that holds at most most_lower_names of them, so that what a run hands each command stays small.
  bool lower_known = false;
  std::vector<std::string> lower_names;
};
inline constexpr std::size_t most_lower_names = 1024;

// The kind of the area as it is now, read from the folder unless it is known; nullptr when it
// cannot be read.
std::shared_ptr<const AreaKind> area_kind(const std::filesystem::path& folder);
// The same for a folder whose stat(2) the caller has just taken (`state`).
std::shared_ptr<const AreaKind> area_kind(const std::filesystem::path& folder,
                                          const platform::HostEntry& state);

// The spellings of the 8.3 name `upper_name` (in upper case) that may stand in the area (`folder`
// as stamped now), in host order (upper case first): its upper-case spelling and the area's lower
// names spelt so. Nothing when the area's lower names are not known.
std::optional<std::vector<std::string>> known_spellings(const platform::FolderStamp& folder,
                                                        std::string_view upper_name);

// After a copy of ours into the folder: what is known of the area holds at its new time.
void copied_into_area(const std::filesystem::path& folder);

}  // namespace dosfs
