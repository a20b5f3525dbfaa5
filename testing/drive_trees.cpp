/*
 * Walks a drive's folder into a map sorted by path, so that two snapshots can be compared entry by
 * entry, with file bytes normalised on the way in.
 */
#include "testing/drive_trees.h"

#include <vector>

namespace test_support {

namespace fs = std::filesystem;

namespace {

std::string without_free_space(std::string bytes) {
  std::size_t end = bytes.find(" bytes free\r\n");
  if (end == std::string::npos) return bytes;
  std::size_t start = bytes.rfind("  ", end);
  if (start == std::string::npos) return bytes;
  // Keeps the two blanks and replaces only the number and its unit: "  1,234 bytes free" becomes "
  // (free) bytes free", minus nothing after the match.
  start += 2;
  return bytes.replace(start, end - start, "(free)");
}

}  // namespace

Tree tree_of(const fs::path& top) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(top))
    tree[fs::relative(entry.path(), top).generic_string()] =
        entry.is_regular_file() ? without_free_space(read_file(entry.path())) : "(folder)";
  return tree;
}

DriveTrees trees_of(const TempDrives& drives) {
  return {tree_of(drives.root('C')), tree_of(drives.root('D'))};
}

}  // namespace test_support
