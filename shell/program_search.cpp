#include "shell/program_search.h"

#include <cstdlib>

#include "platform/ascii.h"
#include "platform/file_service.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

bool is_program(const fs::path& path) {
  platform::Result<platform::HostEntry> entry = platform::host_file_service().stat(path);
  return entry.ok() && entry.value.is_file() && entry.value.executable();
}

std::optional<fs::path> find_in(const fs::path& folder, std::string_view name) {
  for (const std::string& spelling : {std::string(name), platform::lower_ascii(name)}) {
    if (is_program(folder / spelling)) return folder / spelling;
  }
  const std::string wanted = platform::upper_ascii(name);
  std::optional<fs::path> best;
  for (const std::string& host_name : platform::host_file_service().list_folder(folder).value) {
    if (platform::upper_ascii(host_name) != wanted || !is_program(folder / host_name)) continue;
    // Of several spellings the first in byte order, so the choice does not depend on the folder's order.
    if (!best || host_name < best->filename().string()) best = folder / host_name;
  }
  return best;
}

constexpr std::string_view default_path = "/usr/local/bin:/usr/bin:/bin";

}  // namespace

std::string_view path_variable() {
  const char* path = std::getenv("PATH");
  return path ? std::string_view(path) : default_path;
}

std::vector<fs::path> search_folders(const fs::path& own_folder, std::string_view path_variable) {
  std::vector<fs::path> folders;
  if (!own_folder.empty()) folders.push_back(own_folder);
  while (true) {
    std::size_t colon = path_variable.find(':');
    std::string_view entry = path_variable.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') folders.emplace_back(entry);
    // Tested after the entry is handled, so the part behind the last colon is not lost.
    if (colon == std::string_view::npos) break;
    path_variable.remove_prefix(colon + 1);
  }
  return folders;
}

std::optional<fs::path> find_program(std::string_view name, const std::vector<fs::path>& folders) {
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
    return std::nullopt;
  std::vector<std::string> spellings{std::string(name)};
  std::string upper = platform::upper_ascii(name);
  // More than four characters, so that ".EXE" alone does not leave an empty name to search for.
  if (upper.size() > 4 && (upper.ends_with(".EXE") || upper.ends_with(".COM")))
    spellings.emplace_back(name.substr(0, name.size() - 4));
  for (const fs::path& folder : folders) {
    for (const std::string& spelling : spellings) {
      if (auto found = find_in(folder, spelling)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace shell
