#include "platform/state_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/user_names.h"

namespace platform {

std::optional<std::filesystem::path> state_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "quilldock";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "state" / "quilldock";
  return std::nullopt;
}

std::string foreign_entry(const std::filesystem::path& path, bool follow) {
  struct stat status {};
  if ((follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
    return errno == ENOENT ? "" : path.string() + " cannot be looked at";
  if (S_ISLNK(status.st_mode)) return path.string() + " is a symbolic link";
  if (status.st_uid != ::geteuid())
    return path.string() + " belongs to user " + user_name(status.st_uid) + ", not to user " +
           user_name(::geteuid());
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return path.string() + " may be written by others than its owner";
  return "";
}

bool make_own_folder(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return true;
  std::filesystem::create_directories(path.parent_path(), error);
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace platform
