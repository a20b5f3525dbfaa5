#include "platform/temporary_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace platform {

std::optional<TemporaryFolder> TemporaryFolder::make_in(const std::filesystem::path& parent,
                                                        const std::string& stem) {
  for (int number = 0; number < 1000; ++number) {
    char extension[8];
    std::snprintf(extension, sizeof extension, ".%03d", number);
    std::filesystem::path path = parent / (stem + extension);
    // mkdir makes it new or refuses: nothing already there, a link included, is ever used.
    if (::mkdir(path.c_str(), 0700) == 0) return TemporaryFolder(std::move(path));
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  // Links inside are removed, never followed.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace platform
