// A ZIP archive written byte by byte, for archives that zip itself would not make: a member name
// that climbs out of the folder, one longer than a host file name can be, one in a DOS code page.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Writes a ZIP archive of stored members (method 0, dated 1980-01-01) with exactly these names
// and bytes, in this order, made by MS-DOS as PKZIP marked it.
void write_stored_zip(const std::filesystem::path& archive,
                      const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace test_support
