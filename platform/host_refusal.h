// The one table from the host's error numbers to the kinds of refusal DOS gave.
#pragma once

#include <filesystem>
#include <string>

#include "platform/status.h"

namespace platform {

// The file service that the host refused: some error numbers mean one thing on creating and
// another on writing.
enum class HostCall { open, create, read, write, close, remove, list, start };

// The refusal DOS would have given for a host error number. ENOENT is file_not_found unless a
// directory of the path is missing (`directory_missing`), then path_not_found.
Refusal refusal_of(int error_number, HostCall call, bool directory_missing = false);

// A status's message: the path and the host's words for the error ("/srv/c/UPLOADS: Permission
// denied"), the words alone without a path.
std::string host_words(int error_number, const std::filesystem::path& path = {});

// The same refusal as a Status, whose message is host_words.
Status status_of(int error_number, HostCall call, const std::filesystem::path& path,
                 bool directory_missing = false);

}  // namespace platform
