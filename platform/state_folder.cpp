#include "platform/state_folder.h"

#include <cstdlib>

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

std::string foreign_entry(FileService& files, const std::filesystem::path& path, bool follow) {
  Result<HostEntry> entry = follow ? files.stat(path) : files.lstat(path);
  if (!entry.ok())
    return entry.status.refusal() == Refusal::file_not_found ? "" : path.string() + " cannot be looked at";
  if (entry.value.kind == HostEntry::Kind::link) return path.string() + " is a symbolic link";
  if (!entry.value.own)
    return path.string() + " belongs to user " + user_name(entry.value.owner_id) + ", not to user " +
           own_user_name();
  if (entry.value.others_may_write()) return path.string() + " may be written by others than its owner";
  return "";
}

}  // namespace platform
