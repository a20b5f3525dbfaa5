#include "dosfs/host_directory.h"

namespace dosfs {

using platform::HostDirectory;

namespace {
HostDirectory* in_use = nullptr;
}  // namespace

HostDirectory& host_directory() { return in_use != nullptr ? *in_use : platform::host_directory_on_disk(); }

void use_host_directory(HostDirectory* directory) { in_use = directory; }

}  // namespace dosfs
