// Upload folders for whole-program runs: archives made with the real zip and arj.
#pragma once

#include <filesystem>
#include <string>

namespace tests {

// Makes ARCHIVE (a .ZIP or .ARJ by its extension) in `folder`, holding FILE_ID.DIZ with the given
// description and one more member.
void make_archive(const std::filesystem::path& folder, const std::string& archive,
                  const std::string& description);

}  // namespace tests
