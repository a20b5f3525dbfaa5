// What a program checks around the commands it hands to the interpreter, whose own outcome it
// cannot read: whether a name is an existing directory, and how large a file is.
#pragma once

#include <cstdint>
#include <optional>

#include "console/text.h"

namespace console {

// 0 when the name (absolute, relative, or empty for the current directory) is an existing
// directory; otherwise the error that using it as one gives: 76 "Path not found" for a folder
// that is missing or a name that is a file or a pattern, 76 too for a drive that is not mapped
// (as opening a file on it gives), a device's error, or full_path's.
int directory_error(const Text& name);

// The size of an existing ordinary file; nothing for a directory, a missing or unreadable file.
std::optional<std::int64_t> file_size(const Text& name);

}  // namespace console
