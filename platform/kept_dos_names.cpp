#include "platform/kept_dos_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/host_io.h"
#include "platform/state_folder.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view first_line = "quilldock DOS names 1\n";

std::string read_whole(const fs::path& path) {
  std::string bytes;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return bytes;
  read_chunks(fd.get(), [&](std::string_view chunk) {
    bytes.append(chunk);
    return true;
  });
  return bytes;
}

// The aliases of a table file; a record that is no alias is left out, a damaged file, or one
// written for another folder that had the same device and inode before, gives none.
KeptAliases parse(std::string_view bytes, std::string_view folder) {
  KeptAliases aliases;
  if (!bytes.starts_with(first_line)) return aliases;
  bytes.remove_prefix(first_line.size());
  std::size_t folder_end = bytes.find('\0');
  if (folder_end == std::string_view::npos || bytes.substr(0, folder_end) != folder) return aliases;
  bytes.remove_prefix(folder_end + 1);
  while (!bytes.empty()) {
    std::size_t alias_end = bytes.find('\0');
    if (alias_end == std::string_view::npos) break;
    std::size_t host_end = bytes.find('\0', alias_end + 1);
    if (host_end == std::string_view::npos) break;
    std::string_view alias = bytes.substr(0, alias_end);
    std::string_view host = bytes.substr(alias_end + 1, host_end - alias_end - 1);
    if (is_short_name(alias) && upper_ascii(alias) == alias && !host.empty() &&
        host.find('/') == std::string_view::npos)
      aliases.emplace(std::string(host), std::string(alias));
    bytes.remove_prefix(host_end + 1);
  }
  return aliases;
}

std::string table_name(dev_t device, ino_t inode) {
  char key[48];
  std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode));
  return key;
}

}  // namespace

std::optional<fs::path> kept_dos_names_folder() {
  std::optional<fs::path> state = state_folder();
  if (!state) return std::nullopt;
  return *state / "names";
}

KeptDosNames::KeptDosNames(UniqueFd lock, fs::path table, std::string folder)
    : lock_(std::move(lock)), table_(std::move(table)), folder_(std::move(folder)) {}

bool KeptDosNames::exists(dev_t device, ino_t inode) {
  auto folder = kept_dos_names_folder();
  struct stat status {};
  return folder && ::lstat((*folder / table_name(device, inode)).c_str(), &status) == 0;
}

std::optional<KeptDosNames> KeptDosNames::open(const fs::path& directory, dev_t device, ino_t inode) {
  auto folder = kept_dos_names_folder();
  if (!folder) return std::nullopt;
  char* real = ::realpath(directory.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string canonical(real);
  std::free(real);
  std::error_code error;
  if (!fs::is_directory(*folder, error)) {
    fs::create_directories(*folder, error);
    // The tables say which files a folder holds: for the owner only.
    ::chmod(folder->c_str(), 0700);
  }
  fs::path table = *folder / table_name(device, inode);
  fs::path lock_path = table;
  lock_path += ".lock";
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return std::nullopt;
  while (::flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) return std::nullopt;
  KeptDosNames kept(std::move(lock), table, canonical);
  kept.aliases_ = parse(read_whole(table), kept.folder_);
  return kept;
}

void KeptDosNames::write(const KeptAliases& aliases) {
  if (aliases == aliases_) return;
  std::string bytes(first_line);
  bytes += folder_;
  bytes += '\0';
  for (const auto& [host, alias] : aliases) {
    bytes += alias;
    bytes += '\0';
    bytes += host;
    bytes += '\0';
  }
  // Under the lock, so one fixed name serves; what a killed writer left is written over.
  fs::path fresh = table_;
  fresh += ".new";
  UniqueFd fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return;
  bool written = write_all(fd.get(), bytes).error == 0;
  if (fd.close_checked() != 0 || !written || ::rename(fresh.c_str(), table_.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return;
  }
  aliases_ = aliases;
}

}  // namespace platform
