#include "dosfs/host_files.h"

namespace dosfs {

using platform::FileService;

namespace {
FileService* in_use = nullptr;
}  // namespace

FileService& host_files() { return in_use != nullptr ? *in_use : platform::host_file_service(); }

void use_host_files(FileService* files) { in_use = files; }

std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) {
  platform::Result<std::filesystem::path> resolved = host_files().resolved_path(path);
  if (!resolved.ok() || !host_files().stat(resolved.value).ok()) return std::nullopt;
  return std::move(resolved.value);
}

}  // namespace dosfs
