// Copying one host file onto another the safe way: into a temporary file beside the destination,
// flushed to the disk, then renamed into place, so that a failure leaves the old destination as it
// was and no partial file behind. The source is only ever read.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/status.h"

namespace platform {

// Copies `source` (a path without a link in its last name: a link there is refused as
// file_not_found) to `destination`, overwriting an existing file; the copy has the source's
// permission bits (less the umask). A destination that is a link is followed (the link stays, its
// target gets the new contents); one that is a device or a pipe is written directly, as DOS wrote
// to a device. The caller has made sure that the destination is not the source itself.
// `stop_requested` is asked between chunks; a stop ends the copy with Refusal::stopped.
// A refusal is one of the kinds that COPY tells apart: file_not_found (the source cannot be
// opened, or is no ordinary file), disk_full (the disk or the file size limit took fewer bytes
// than the source holds), access_denied (the source, the destination or its folder refuses),
// path_not_found (the destination's folder is missing), stopped, or other; its message is the
// host's words about the path they concern.
Status copy_file_into_place(const std::filesystem::path& source, const std::filesystem::path& destination,
                            const std::function<bool()>& stop_requested);

}  // namespace platform
