// Copying one host file onto another the safe way: into a temporary file beside the destination,
// flushed to the disk, then renamed into place, so that a failure leaves the old destination as it
// was and no partial file behind. The source is only ever read.
#pragma once

#include <filesystem>
#include <functional>

namespace platform {

enum class CopyOutcome {
  copied,
  source_unreadable,  // cannot be opened, or is no ordinary file
  same_file,          // the destination is the source (one file under two names, or a link)
  no_room,            // the disk (or the file size limit) took fewer bytes than the source holds
  access_denied,      // the destination or its folder refuses writing
  destination_missing,
  failed,   // any other refusal of the host
  stopped,  // a stop arrived while copying
};

// Copies `source` (a path without a link in its last name: a link there is refused as
// source_unreadable) to `destination`, overwriting an existing file; the copy has the source's
// permission bits (less the umask). A destination that is a link is
// followed (the link stays, its target gets the new contents); one that is a device or a pipe is
// written directly, as DOS wrote to a device. `stop_requested` is asked between chunks.
CopyOutcome copy_file_into_place(const std::filesystem::path& source,
                                 const std::filesystem::path& destination,
                                 const std::function<bool()>& stop_requested);

}  // namespace platform
