// An in-memory FileSystem: files by their full DOS path, folders that exist, and refusals that a
// test arranges in advance.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dosfs/dos_pattern.h"
#include "platform/file_system.h"

namespace test_support {

class MemoryFileSystem final : public platform::FileSystem {
 public:
  using Refusal = platform::Refusal;
  using Status = platform::Status;

  // A root is kept without its backslash because parent() of "C:\A.TXT" is "C:". Without this
  // entry no file at the root of C: could be opened or created.
  MemoryFileSystem() { folders.insert("C:"); }

  std::map<std::string, std::string> files;  // "C:\TEMP\A.TXT" -> its bytes, in the folders' order
  std::set<std::string> folders;             // "C:", "C:\TEMP"
  char drive = 'C';
  std::map<char, std::string> directories{{'C', ""}};  // a drive missing here cannot be read
  std::map<std::string, Refusal> open_refusals;        // by path; read-write only when read_write_only
  bool refuse_read_write_only = false;
  std::map<std::string, Refusal> create_refusals;
  std::map<std::string, Refusal> remove_refusals;
  Refusal read_refusal = Refusal::none;
  Refusal write_refusal = Refusal::none;
  Refusal close_refusal = Refusal::none;
  Refusal find_refusal = Refusal::none;
  // Each write uses this up, overwrites included; remove and truncate_here give nothing back.
  std::size_t room = static_cast<std::size_t>(-1);           // bytes the disk can still take
  std::size_t most_per_read = static_cast<std::size_t>(-1);  // a pipe may hand out less than asked
  int closes = 0;

  std::size_t open_handles() const { return handles_.size(); }

  platform::Result<int> open(const std::string& path, platform::Access access) override {
    if (auto refused = open_refusals.find(path);
        refused != open_refusals.end() &&
        (!refuse_read_write_only || access == platform::Access::read_write)) {
      return {0, Status(refused->second)};
    }
    if (!folders.count(parent(path))) return {0, Status(Refusal::path_not_found)};
    if (!files.count(path)) return {0, Status(Refusal::file_not_found)};
    return {add_handle(path)};
  }
  platform::Result<int> create(const std::string& path) override {
    if (auto refused = create_refusals.find(path); refused != create_refusals.end())
      return {0, Status(refused->second)};
    if (!folders.count(parent(path))) return {0, Status(Refusal::path_not_found)};
    files[path].clear();
    return {add_handle(path)};
  }
  platform::Result<std::size_t> read(int handle, void* buffer, std::size_t count) override {
    if (read_refusal != Refusal::none) return {0, Status(read_refusal)};
    Handle& h = handles_.at(handle);
    const std::string& bytes = files[h.path];
    std::size_t from = std::min(h.position, bytes.size());
    std::size_t got = std::min({count, bytes.size() - from, most_per_read});
    std::memcpy(buffer, bytes.data() + from, got);
    h.position = from + got;
    return {got};
  }
  platform::Result<std::size_t> write(int handle, const void* buffer, std::size_t count) override {
    if (write_refusal != Refusal::none) return {0, Status(write_refusal)};
    Handle& h = handles_.at(handle);
    std::string& bytes = files[h.path];
    std::size_t taken = std::min(count, room);
    room -= taken;
    if (bytes.size() < h.position + taken) bytes.resize(h.position + taken);
    bytes.replace(h.position, taken, static_cast<const char*>(buffer), taken);
    h.position += taken;
    return {taken};
  }
  Status truncate_here(int handle) override {
    Handle& h = handles_.at(handle);
    files[h.path].resize(h.position);
    return {};
  }
  platform::Result<std::int64_t> seek(int handle, std::int64_t offset, platform::Whence whence) override {
    Handle& h = handles_.at(handle);
    std::int64_t base = whence == platform::Whence::start ? 0
                        : whence == platform::Whence::current
                            ? static_cast<std::int64_t>(h.position)
                            : static_cast<std::int64_t>(files[h.path].size());
    h.position = static_cast<std::size_t>(base + offset);
    return {base + offset};
  }
  platform::Result<std::int64_t> size(int handle) override {
    return {static_cast<std::int64_t>(files[handles_.at(handle).path].size())};
  }
  Status close(int handle) override {
    ++closes;
    handles_.erase(handle);
    return Status(close_refusal);
  }
  Status remove(const std::string& path) override {
    if (auto refused = remove_refusals.find(path); refused != remove_refusals.end())
      return Status(refused->second);
    return Status(files.erase(path) ? Refusal::none : Refusal::file_not_found);
  }
  // As the host's: the folder's files (no folders, no names beginning with a dot) that match the
  // pattern's last component, in name order; path not found for a missing folder, file not found
  // when none matches.
  platform::Result<std::vector<std::string>> find_files(const std::string& dos_pattern) override {
    if (find_refusal != Refusal::none) return {{}, Status(find_refusal)};
    std::string folder = parent(dos_pattern);
    if (!folders.count(folder)) return {{}, Status(Refusal::path_not_found)};
    std::string pattern = dos_pattern.substr(std::min(dos_pattern.size(), folder.size() + 1));
    platform::Result<std::vector<std::string>> answer;
    for (const auto& [path, bytes] : files) {
      if (parent(path) != folder) continue;
      std::string name = path.substr(folder.size() + 1);
      if (!name.starts_with('.') && dosfs::dos_pattern_matches(pattern, name)) answer.value.push_back(path);
    }
    if (answer.value.empty()) answer.status = Status(Refusal::file_not_found);
    return answer;
  }
  Status check_directory(const std::string& path) override {
    std::string folder = path.ends_with('\\') ? path.substr(0, path.size() - 1) : path;
    return Status(folders.count(folder) ? Refusal::none : Refusal::path_not_found);
  }
  platform::Result<char> current_drive() override { return {drive}; }
  platform::Result<std::string> current_directory(char letter) override {
    auto found = directories.find(letter);
    if (found == directories.end()) return {"", Status(Refusal::not_ready)};
    return {found->second};
  }

 private:
  struct Handle {
    std::string path;
    std::size_t position = 0;
  };
  std::map<int, Handle> handles_;
  int next_handle_ = 5;

  static std::string parent(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(0, slash);
  }
  int add_handle(const std::string& path) {
    handles_[next_handle_] = Handle{path, 0};
    // The number only goes up, so a closed handle's number does not come back for another file.
    return next_handle_++;
  }
};

}  // namespace test_support
