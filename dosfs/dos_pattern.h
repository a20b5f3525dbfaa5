// DOS wildcard matching of file names, as DOS's find-first matched 8.3 names.
#pragma once

#include <string_view>

namespace dosfs {

// True when `name` matches the DOS pattern, case-blind (ASCII letters). The pattern and the name
// are each split at their last dot into a name part and an extension part, and the parts are
// matched separately: "?" matches any one character, or nothing past the end of the part; "*"
// matches the rest of its part (what follows it in that part is ignored). So "*.DIZ" matches
// FILE_ID.DIZ, "*" and "*." match only names without an extension, "*.*" matches every name, and
// "A?" matches A and AB. Names longer than 8.3 (archive members) are matched by the same rules.
bool dos_pattern_matches(std::string_view pattern, std::string_view name);

// True when the text holds "*" or "?".
bool is_dos_pattern(std::string_view text);

}  // namespace dosfs
