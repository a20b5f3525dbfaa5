// The tables from the host's error numbers to the kinds of refusal: the file services' (as DOS gave
// them) and a command's write (as the interpreter tells them apart), and the host's words.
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

// The same refusal as a Status, whose message is host_words.
Status status_of(int error_number, HostCall call, const std::filesystem::path& path,
                 bool directory_missing = false);

// A refused write of a command (COPY's copy, the interpreter's output) in the kinds that the
// interpreter tells apart, fewer than the file services': a file size limit is a full disk to it
// (disk_full), a read-only disk or a file in use a refused file (access_denied), a missing folder
// path_not_found, all else other; with host_words.
Status command_write_refused(int error_number, const std::filesystem::path& path = {});

// A status's message: the path and the host's words for the error ("/srv/c/UPLOADS: Permission
// denied"), the words alone without a path.
std::string host_words(int error_number, const std::filesystem::path& path = {});

}  // namespace platform
