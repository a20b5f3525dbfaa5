// The ZIP directory reader over arbitrary bytes as an archive: it never crashes or hangs, a read
// that it asks for beyond the archive is refused and taken as damage, and the names of the
// members that it gives (each with its 46-byte directory record) fit in the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/zip_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  auto members =
      shell::parse_zip_directory(size, [&](std::uint64_t offset, std::size_t count, std::string& out) {
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        out = bytes.substr(offset, count);
        return true;
      });
  if (members) {
    std::size_t name_bytes = 0;
    for (const shell::ZipMember& member : *members) name_bytes += member.name.size() + 46;
    if (name_bytes > size) std::abort();
  }
  return 0;
}
