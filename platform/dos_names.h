// DOS names of host directory entries: 8.3 names in upper case, short aliases for the rest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct DosEntry {
  std::string dos_name;   // "README.TXT", "NEWGAM~1.ZIP"
  std::string host_name;  // the entry's name on the host
  bool directory = false;
  bool hidden = false;    // a host name beginning with a dot
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
};

// Every entry of a host directory with its DOS name. The aliases are a function of the entries
// alone (given in sorted order of the host names), so every process agrees on them.
std::vector<DosEntry> dos_directory(const std::filesystem::path& host_directory);

}  // namespace platform
