// What is known of a file area's names, as of its modification time then: reading a large area for
// every copy would cost more than the copy. A copy of ours never changes the answer (it writes an
// upper-case 8.3 name, or onto an entry that is there), so after one the folder's new time is taken
// (`copied_into_area`); any other change gives the folder a time of its own, and it is read anew.
// quilldock hands what it knows to each command and takes back what the command learnt
// (names_known.h), so that the areas of a review are read once, not once a file. The time tells
// every change where the host gives a changed folder a fine-grained time once its time has been
// asked for (the multigrain timestamps of recent Linux kernels); where two changes in one clock
// tick get the same time, a name put there from outside in the tick after a copy of ours is seen
// only at the area's next change.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_service.h"

namespace dosfs {

struct AreaKind {
  platform::FolderStamp stamp;
  bool only_upper = false;  // every entry is named as an upper-case 8.3 name
  // The area's 8.3 host names that are not in upper case ("readme.txt"), sorted: beside the
  // upper-case spelling of an 8.3 name, the only entries that can be spelt as it. platform::Known for an area
  // that holds at most most_lower_names of them, so that what a run hands each command stays small.
  bool lower_known = false;
  std::vector<std::string> lower_names;
};
inline constexpr std::size_t most_lower_names = 1024;

void know_area_kind(const AreaKind& kind);
const std::vector<AreaKind>& known_area_kinds();
void copied_into_area(const std::filesystem::path& folder);

// What is known of the area as it is now (`folder` as stamped now), or nullptr.
const AreaKind* known_area_kind(const platform::FolderStamp& folder);
// The same, read from the folder when nothing is known; nullptr when it cannot be read.
const AreaKind* area_kind(const std::filesystem::path& folder);

// The spellings of the 8.3 name `upper_name` (in upper case) that may stand in the area, in host
// order (upper case first): its upper-case spelling and the area's lower names spelt so. Nothing
// when the area's lower names are not known.
std::optional<std::vector<std::string>> spellings_in_area(const AreaKind& area, std::string_view upper_name);

}  // namespace dosfs
