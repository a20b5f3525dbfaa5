#include "console/directory_check.h"

#include "console/channels.h"
#include "console/failure.h"
#include "console/refusal_errors.h"
#include "platform/file_system.h"

namespace console {

int directory_error(const Text& name) {
  FullPath full;
  try {
    full = full_path(name);
  } catch (const Failure& failure) {
    return failure.error;
  }
  if (full.pattern || is_device_name(name)) return error::path_not_found;
  // Asked of the directory itself, so that a folder of many files is not read for it.
  platform::Status checked = file_system().check_directory(full.path);
  return checked.ok() ? 0 : directory_check_error(checked);
}

std::optional<std::int64_t> file_size(const Text& name) {
  FullPath full;
  try {
    full = full_path(name);
  } catch (const Failure&) {
    return std::nullopt;
  }
  if (full.pattern) return std::nullopt;
  auto size = file_system().file_size(full.path);
  if (!size.ok()) return std::nullopt;
  return size.value;
}

}  // namespace console
