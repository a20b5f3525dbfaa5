#include "console/directory_check.h"

#include "console/channels.h"
#include "console/failure.h"
#include "console/refusal_errors.h"
#include "platform/file_system.h"

namespace console {

using platform::Refusal;

int directory_error(const Text& name) {
  FullPath full;
  try {
    full = full_path(name);
  } catch (const Failure& failure) {
    return failure.error;
  }
  if (full.pattern) return error::path_not_found;
  Text everything = full.path;
  if (everything.back() != '\\' && everything.back() != '/') everything += '\\';
  everything += "*.*";
  // A search in a directory with no file in it is refused with "file not found": it still exists.
  auto found = file_system().find_files(everything);
  if (found || found.refusal == Refusal::file_not_found) return 0;
  return open_error(found.refusal, Mode::input);
}

std::optional<std::int64_t> file_size(const Text& name) {
  FullPath full;
  try {
    full = full_path(name);
  } catch (const Failure&) {
    return std::nullopt;
  }
  if (full.pattern) return std::nullopt;
  platform::FileSystem& files = file_system();
  auto opened = files.open(full.path, platform::Access::read);
  if (!opened) return std::nullopt;
  auto size = files.size(opened.value);
  files.close(opened.value);
  if (!size) return std::nullopt;
  return size.value;
}

}  // namespace console
