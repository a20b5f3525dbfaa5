// Whole files in and out, for tests that compare them byte for byte.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// Every byte of the file; "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
// Writes the bytes as the whole file, making its folders as needed.
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace test_support
