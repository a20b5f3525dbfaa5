// Archives of the kinds that no free Debian tool writes (PAK, ZOO, RAR), written byte by byte
// with their members stored (no compression), for the description view's tests.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

using Members = std::vector<std::pair<std::string, std::string>>;  // name (at most 12 bytes), bytes

// An ARC archive, which PAK extended with methods of its own and which a PAK reader reads as it
// stands.
void write_stored_pak(const std::filesystem::path& archive, const Members& members);

// A ZOO 2.x archive of type 1 directory entries.
void write_stored_zoo(const std::filesystem::path& archive, const Members& members);

// A RAR archive of the 2.x to 4.x layout; `encrypted` marks every member as needing a password.
void write_stored_rar(const std::filesystem::path& archive, const Members& members, bool encrypted = false);

}  // namespace test_support
