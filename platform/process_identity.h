// Who a process is beyond its number, which the system gives again once the process is gone: its
// number with the boot and the moment it started, so that a record of it names that one process.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

// "BOOT-ID:START-TICKS" of the process, or "" when there is none of that number.
std::string process_identity(pid_t pid);

// This process's id.
pid_t own_process_id();

// True when the process that `identity` was taken of is still there.
bool process_still_there(pid_t pid, const std::string& identity);

}  // namespace platform
