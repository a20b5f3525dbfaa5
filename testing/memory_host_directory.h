// Folders held in memory, as the DOS naming rules see the host (dosfs/host_directory.h), with a
// count of the entries they state: a test of how many looks a lookup takes, with no disk and no
// clock in it. Paths are absolute; a folder is made with its first entry, and each entry added
// gives its folder a new time.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dosfs/host_directory.h"

namespace test_support {

class MemoryHostDirectory final : public platform::HostDirectory {
 public:
  // The host directory that the naming rules use while the object lives.
  MemoryHostDirectory() { dosfs::use_host_directory(this); }
  ~MemoryHostDirectory() override { dosfs::use_host_directory(nullptr); }
  MemoryHostDirectory(const MemoryHostDirectory&) = delete;
  MemoryHostDirectory& operator=(const MemoryHostDirectory&) = delete;

  void add(const std::filesystem::path& path, bool directory = false) {
    const std::filesystem::path folder = path.parent_path();
    if (folder != path && !entries_.contains(folder.native())) add(folder, true);
    auto [entry, fresh] = entries_.try_emplace(path.native(), Entry{directory, next_inode_, 0, {}});
    if (fresh) ++next_inode_;
    if (auto parent = entries_.find(folder.native()); parent != entries_.end() && folder != path) {
      parent->second.changes += 1;
      parent->second.children.push_back(path.filename().native());
    }
  }

  // How many times an entry was stated since the last reset.
  int states = 0;

  bool list(const std::filesystem::path& folder,
            const std::function<bool(const platform::DirectoryEntry&)>& take) override {
    auto found = entries_.find(folder.native());
    if (found == entries_.end() || !found->second.directory) return false;
    for (const std::string& name : found->second.children)
      if (!take({name, entries_.at((folder / name).native()).directory})) break;
    return true;
  }

  platform::EntryState state(const std::filesystem::path& path, bool) override {
    ++states;
    platform::EntryState state;
    auto found = entries_.find(path.native());
    if (found == entries_.end()) {
      state.known = platform::Known::none;
      return state;
    }
    const Entry& entry = found->second;
    state.known = platform::Known::found;
    state.status.st_dev = 1;
    state.status.st_ino = entry.inode;
    state.status.st_mode = entry.directory ? S_IFDIR | 0755 : S_IFREG | 0644;
    // A folder's size grows with its entries, as a host's does.
    state.status.st_size = static_cast<off_t>(32 * entry.children.size());
    state.status.st_mtim = {1'000'000 + entry.changes, 0};
    return state;
  }

  std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) override { return path; }

  // Long after every change: what a folder holds is trusted.
  timespec now() override { return {2'000'000'000, 0}; }

 private:
  struct Entry {
    bool directory = false;
    ino_t inode = 0;
    long changes = 0;
    std::vector<std::string> children;
  };
  std::map<std::string, Entry> entries_;
  ino_t next_inode_ = 1000;
};

}  // namespace test_support
