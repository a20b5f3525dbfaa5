// Renaming a member inside an archive made by zip or arj, for archives that those programs would
// not make: a member whose name climbs out of the folder ("../../x.DIZ"), say.
#pragma once

#include <filesystem>
#include <string>

namespace tests {

// Gives the member `from` of the ZIP or ARJ archive the name `to`, of the same length, in every
// header that names it (and, in an ARJ archive, mends those headers' check sums). Throws when the
// archive holds no such member.
void rename_archive_member(const std::filesystem::path& archive, const std::string& from,
                           const std::string& to);

}  // namespace tests
