// The central directory of a ZIP archive, read by PKUNZIP itself: every member's name, size,
// method and whether it is encrypted, from one read of the archive's end, so that the members
// can be chosen before unzip is started at all (once, for every member shown).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct ZipMember {
  std::string name;        // as stored, "/" between folders; a folder ends in "/"
  std::uint64_t size = 0;  // uncompressed
  unsigned method = 0;
  bool encrypted = false;
};

// Reads `count` bytes at `offset` into `out`; false when the archive holds fewer.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t count, std::string& out)>;

// The members in the directory's order (the order unzip extracts them in), or nothing for a file
// that is no ZIP archive or whose directory is damaged.
std::optional<std::vector<ZipMember>> parse_zip_directory(std::uint64_t archive_size, const ReadAt& read_at);

// The same, read from a host file.
std::optional<std::vector<ZipMember>> read_zip_directory(const std::filesystem::path& archive);

// True for the methods that Info-ZIP unzip extracts: stored, shrunk, reduced (1 to 4), imploded,
// deflated, deflate64 and bzip2.
bool unzip_extracts(unsigned method);

}  // namespace shell
