// Snapshots of the temporary drives, to compare a run's files byte for byte.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "testing/files.h"
#include "testing/temp_drives.h"

namespace test_support {

// Every entry below a folder by its path from there ('/' between names): a file's bytes, a
// folder's "(folder)". The free space that a directory listing names is the host disk's, which
// other programs change while a test runs: it reads "(free)".
using Tree = std::map<std::string, std::string>;
Tree tree_of(const std::filesystem::path& top);

struct DriveTrees {
  Tree c, d;
  bool operator==(const DriveTrees&) const = default;
};
DriveTrees trees_of(const TempDrives& drives);

}  // namespace test_support
