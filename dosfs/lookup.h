// The answer of a lookup by key, without reading a whole folder: who holds a DOS name, which alias
// a host name keeps. `unknown` when the key cannot tell (a kept table that cannot be read by key,
// a name of more spellings than are worth trying): only the folder's whole name table can then.
#pragma once

#include <string>

#include "platform/file_service.h"

namespace dosfs {

struct Lookup {
  platform::Known known = platform::Known::unknown;
  std::string name;  // what was found: a host name, or an alias
};

}  // namespace dosfs
