// The DOS file services: DOS full paths in, DOS kinds of refusal out. The host's version is
// dosfs/host_file_system.h; a test puts them over drives in memory (testing/console_files.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_service.h"
#include "platform/status.h"

namespace platform {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual Result<int> open(const std::string& dos_path, Access access) = 0;  // an existing file
  virtual Result<int> create(const std::string& dos_path) = 0;  // empty, DOS spelling, open for writing
  virtual Result<std::size_t> read(int handle, void* buffer, std::size_t count) = 0;
  virtual Result<std::size_t> write(int handle, const void* buffer, std::size_t count) = 0;
  virtual Status truncate_here(int handle) = 0;  // DOS's write of zero bytes
  virtual Result<std::int64_t> seek(int handle, std::int64_t offset, Whence whence) = 0;
  virtual Result<std::int64_t> size(int handle) = 0;
  // The size of an existing file as open and size find it, with the file closed again.
  virtual Result<std::int64_t> file_size(const std::string& dos_path) {
    Result<int> opened = open(dos_path, Access::read);
    if (!opened.ok()) return {0, opened.status};
    Result<std::int64_t> answer = size(opened.value);
    close(opened.value);
    return answer;
  }
  virtual Status close(int handle) = 0;  // flushes the file to the disk first
  virtual Status remove(const std::string& dos_path) = 0;
  // Ordinary files (no directories, no hidden entries) matching a DOS pattern, as full DOS paths,
  // in the directory's order.
  virtual Result<std::vector<std::string>> find_files(const std::string& dos_pattern) = 0;
  // Done when the path names an existing directory (a drive's root included), without reading
  // it; path not found for a missing one or for a file.
  virtual Status check_directory(const std::string& dos_path) = 0;
  virtual Result<char> current_drive() = 0;
  virtual Result<std::string> current_directory(char drive) = 0;
};

}  // namespace platform
