/*
 * Derives folders from the target of /proc/self/exe, falling back to the current directory when
 * that link cannot be read.
 */
#include "platform/self_location.h"

#include <system_error>

#include "platform/host_io.h"

namespace platform {

std::filesystem::path own_folder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path();
  return self.parent_path();
}

std::filesystem::path helper_folder() {
  std::filesystem::path own = own_folder();
  // From /usr/bin this gives /usr/libexec/quilldock.
  std::filesystem::path libexec = own.parent_path() / "libexec" / "quilldock";
  if (is_host_directory(libexec)) return libexec;
  return own;
}

}  // namespace platform
