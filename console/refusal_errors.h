// The one table from the platform's statuses to error numbers, per operation and mode.
#pragma once

#include "console/channels.h"
#include "platform/file_system.h"

namespace console {

// Opening an existing file on a channel of this mode.
int open_error(const platform::Status& status, Mode mode);
// Creating a missing file for output or append.
int create_error(const platform::Status& status, Mode mode);
// Reading, writing out, cutting, moving the position of and closing an open file.
int transfer_error(const platform::Status& status);
// Finding the files that a pattern matches, to delete them.
int find_error(const platform::Status& status);
// Deleting one file.
int delete_error(const platform::Status& status);
// Starting a program.
int start_error(const platform::Status& status);
// Asking whether a directory is there.
int directory_check_error(const platform::Status& status);

}  // namespace console
