// The one table from the file services' refusals to error numbers, per operation and mode.
#pragma once

#include "console/channels.h"
#include "platform/file_system.h"

namespace console {

// Drive not ready, a write-protected disk, an unreadable medium and their kind: the error they
// give at once, without asking the operator anything.
bool is_device_error(platform::Refusal refusal);
int device_error(platform::Refusal refusal);

// Opening an existing file on a channel of this mode.
int open_error(platform::Refusal refusal, Mode mode);
// Creating a missing file for output or append.
int create_error(platform::Refusal refusal, Mode mode);
// Reading, writing out, cutting, moving the position of and closing an open file.
int transfer_error(platform::Refusal refusal);

}  // namespace console
