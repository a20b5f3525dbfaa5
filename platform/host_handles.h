// The host's open files by handle, for the DOS file services (dosfs/host_file_system.h): host
// paths in, the host's file descriptors as handles, DOS kinds of refusal out. Handles are opened
// close-on-exec so that started programs do not inherit them; a file opened for writing is marked
// in use, so that COPY in another process refuses to replace it under the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <unordered_map>

#include "platform/file_system.h"
#include "platform/status.h"

namespace platform {

class HostHandles {
 public:
  HostHandles() = default;
  ~HostHandles();
  HostHandles(const HostHandles&) = delete;
  HostHandles& operator=(const HostHandles&) = delete;

  // An existing entry, never waited on (a FIFO is refused).
  Result<int> open(const std::filesystem::path& host, Access access);
  // The size that open and size would find, with the file closed again.
  Result<std::int64_t> file_size(const std::filesystem::path& host);
  // Empty, open for writing; `new_entry` when the name is new in its folder, whose entries are
  // then flushed at close.
  Result<int> create(const std::filesystem::path& host, bool new_entry);
  Result<std::size_t> read(int handle, void* buffer, std::size_t count);
  Result<std::size_t> write(int handle, const void* buffer, std::size_t count);
  Status truncate_here(int handle);
  Result<std::int64_t> seek(int handle, std::int64_t offset, Whence whence);
  Result<std::int64_t> size(int handle);
  Status close(int handle);  // flushes a written file to the disk first

  // Deletes an ordinary file.
  static Status remove(const std::filesystem::path& host);
  // True when the path names something that is no ordinary file (a FIFO, socket or device).
  static bool is_other_than_file(const std::filesystem::path& host);

 private:
  struct OpenFile {
    std::filesystem::path host;  // what the host's words about it name
    bool written = false;
    std::filesystem::path new_entry_in = {};  // the folder of a newly created entry, flushed at close
  };
  std::unordered_map<int, OpenFile> open_;
};

}  // namespace platform
