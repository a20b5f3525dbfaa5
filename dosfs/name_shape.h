// The shapes of host names as DOS sees them: which are 8.3 names, which are their own DOS names.
#pragma once

#include <string_view>

namespace dosfs {

// True for a character DOS allows in a short name: a letter, a digit or one of "!#$%&'()-@^_`{}~".
bool is_dos_character(unsigned char c);

// A host name split at its last dot into the name and its extension, as aliases are made from
// them; a name with no dot, or only a leading one, has no extension.
struct NameParts {
  std::string_view stem;
  std::string_view extension;
};
NameParts name_parts(std::string_view host_name);

// True for a host name that is a valid 8.3 name as it stands, in any case: one to eight name
// characters, and a dot with one to three extension characters or no dot at all.
bool is_short_name(std::string_view host_name);

// True for a host name that is a valid 8.3 name in upper case and has no "~": such an entry
// always holds that very name as its DOS name (it sorts before every other spelling of it, plain
// names are given out before new aliases, and a kept alias always has a "~"), so it needs no look
// at the rest of its folder.
bool is_own_dos_name(std::string_view host_name);

// True for a valid 8.3 name in upper case ("~" allowed): the only form a kept alias has.
bool is_upper_short_name(std::string_view name);

}  // namespace dosfs
