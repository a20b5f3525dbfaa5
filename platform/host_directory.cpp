#include "platform/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

class OnDisk final : public HostDirectory {
 public:
  bool list(const std::filesystem::path& folder,
            const std::function<bool(const DirectoryEntry&)>& take) override {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return false;
    int directory_fd = ::dirfd(directory);
    while (dirent* found = ::readdir(directory)) {
      std::string_view name = found->d_name;
      if (name == "." || name == "..") continue;
      DirectoryEntry entry{std::string(name), false};
      if (found->d_type == DT_DIR) {
        entry.directory = true;
      } else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
        struct stat status {};
        entry.directory = ::fstatat(directory_fd, found->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
      }
      if (!take(entry)) break;
    }
    ::closedir(directory);
    return true;
  }

  EntryState state(const std::filesystem::path& path, bool follow) override {
    EntryState state;
    if ((follow ? ::stat(path.c_str(), &state.status) : ::lstat(path.c_str(), &state.status)) == 0) {
      state.known = Known::found;
    } else {
      state.status = {};
      state.known = errno == ENOENT ? Known::none : Known::unknown;
    }
    return state;
  }

  std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) override {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    return real;
  }

  timespec now() override {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
  }
};

}  // namespace

HostDirectory& host_directory_on_disk() {
  static OnDisk on_disk;
  return on_disk;
}

}  // namespace platform
