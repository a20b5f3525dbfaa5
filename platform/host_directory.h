// The host's version of the naming rules' view of it (dosfs/host_directory.h).
#pragma once

#include "dosfs/host_directory.h"

namespace platform {

dosfs::HostDirectory& host_directory_on_disk();

}  // namespace platform
