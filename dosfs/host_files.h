// The file service that the naming rules reach the host through (platform/file_service.h): the
// host's own unless a test put another. dosfs/ makes no system call of its own.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/file_service.h"

namespace dosfs {

platform::FileService& host_files();
// nullptr puts the host's back.
void use_host_files(platform::FileService* files);

// The path with every link followed, when it names something now; nothing else.
std::optional<std::filesystem::path> real_path(const std::filesystem::path& path);

}  // namespace dosfs
