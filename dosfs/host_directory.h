// The host directory that the naming rules use (platform/host_directory.h): the host's own
// unless a test put another. The naming rules make no system call of their own for folders.
#pragma once

#include "platform/host_directory.h"

namespace dosfs {

// nullptr puts the host's back.
platform::HostDirectory& host_directory();
void use_host_directory(platform::HostDirectory* directory);

}  // namespace dosfs
