#include "dosfs/dos_pattern.h"

#include "platform/ascii.h"

namespace dosfs {

using platform::upper_ascii;

namespace {

// One part against one part, as DOS compared blank-padded fields: past the end of the name
// only "?" (or "*") still matches.
bool part_matches(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i < name.size()) {
      if (p != '?' && upper_ascii(p) != upper_ascii(name[i])) return false;
    } else if (p != '?') {
      return false;
    }
  }
  return i >= name.size();
}

struct Parts {
  std::string_view name;
  std::string_view extension;
};

Parts split(std::string_view text) {
  std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

}  // namespace

bool dos_pattern_matches(std::string_view pattern, std::string_view name) {
  Parts p = split(pattern);
  Parts n = split(name);
  return part_matches(p.name, n.name) && part_matches(p.extension, n.extension);
}

bool is_dos_pattern(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace dosfs
