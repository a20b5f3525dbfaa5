// The DOS file services on the host (platform/file_system.h): DOS full paths resolved over the
// drives, the files themselves opened through the file service (dosfs/host_files.h).
#pragma once

#include <memory>

#include "dosfs/drives.h"
#include "platform/file_system.h"

namespace dosfs {

// The host's file services, over the drives of the environment.
platform::FileSystem& host_file_system();

// The host's file services over the given drives, which must outlive them (tests make their own).
// Handles are the host's file descriptors, opened close-on-exec so that started programs do not
// inherit them (the numbers from 5 on for files that are not the host's). find_files lists in the directory's
// DOS order (list_dos_entries'), and gives a Status of Refusal::file_not_found, with no names, when nothing
// matches.
std::unique_ptr<platform::FileSystem> make_host_file_system(const Drives& drives);

}  // namespace dosfs
