#include "dosfs/host_file_system.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dosfs/dos_names.h"
#include "dosfs/dos_pattern.h"
#include "dosfs/host_files.h"

namespace dosfs {

using platform::Access;
using platform::FileSystem;
using platform::OpenFile;
using platform::Refusal;
using platform::Result;
using platform::Status;
using platform::Whence;

namespace {

// What DOS answered for a path that did not resolve to an existing entry.
Status status_of_resolution(Resolve status) {
  switch (status) {
    case Resolve::found: return {};
    case Resolve::missing_leaf: return Status(Refusal::file_not_found);
    case Resolve::missing_path:
    case Resolve::no_drive: return Status(Refusal::path_not_found);
  }
  return Status(Refusal::other);
}

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(const Drives& drives) : drives_(drives) {}

  Result<int> open(const std::string& dos_path, Access access) override {
    Resolution where = drives_.resolve(dos_path);
    if (where.status != Resolve::found) return {-1, status_of_resolution(where.status)};
    if (where.is_directory()) return {-1, Status(Refusal::access_denied)};
    return handed_out(host_files().open_file(where.host, access));
  }

  Result<std::int64_t> file_size(const std::string& dos_path) override {
    Resolution where = drives_.resolve(dos_path);
    if (where.status != Resolve::found) return {0, status_of_resolution(where.status)};
    if (where.is_directory()) return {0, Status(Refusal::access_denied)};
    return host_files().open_file_size(where.host);
  }

  Result<int> create(const std::string& dos_path) override {
    Resolution where = drives_.resolve(dos_path);
    if (where.status != Resolve::found && where.status != Resolve::missing_leaf)
      return {-1, status_of_resolution(where.status)};
    if (where.is_directory()) return {-1, Status(Refusal::access_denied)};
    bool new_entry = where.status == Resolve::missing_leaf;
    Result<int> created = handed_out(host_files().create_file(where.host, new_entry));
    if (created.ok() && new_entry) forget_dos_name_table(where.host.parent_path());
    return created;
  }

  Result<std::size_t> read(int handle, void* buffer, std::size_t count) override {
    OpenFile* file = opened(handle);
    if (file == nullptr) return {0, unknown_handle()};
    return file->read(buffer, count);
  }
  Result<std::size_t> write(int handle, const void* buffer, std::size_t count) override {
    OpenFile* file = opened(handle);
    if (file == nullptr) return {0, unknown_handle()};
    return file->write(buffer, count);
  }
  Status truncate_here(int handle) override {
    OpenFile* file = opened(handle);
    if (file == nullptr) return unknown_handle();
    return file->truncate_here();
  }
  Result<std::int64_t> seek(int handle, std::int64_t offset, Whence whence) override {
    OpenFile* file = opened(handle);
    if (file == nullptr) return {0, unknown_handle()};
    return file->seek(offset, whence);
  }
  Result<std::int64_t> size(int handle) override {
    OpenFile* file = opened(handle);
    if (file == nullptr) return {0, unknown_handle()};
    return file->size();
  }
  Status close(int handle) override {
    auto found = open_.find(handle);
    if (found == open_.end()) return unknown_handle();
    std::unique_ptr<OpenFile> file = std::move(found->second);
    open_.erase(found);
    return file->close();
  }

  Status remove(const std::string& dos_path) override {
    Resolution where = drives_.resolve(dos_path);
    if (where.status != Resolve::found) return status_of_resolution(where.status);
    if (where.is_directory()) return Status(Refusal::access_denied);
    // Only files are deleted: a FIFO, socket or device of that name stays.
    if (where.entry && !where.entry->is_file()) return Status(Refusal::access_denied);
    Status removed = host_files().delete_file(where.host);
    if (removed.ok()) forget_dos_name_table(where.host.parent_path());
    return removed;
  }

  Result<std::vector<std::string>> find_files(const std::string& dos_pattern) override {
    std::size_t split = dos_pattern.find_last_of("\\/");
    std::string directory =
        split == std::string::npos ? dos_pattern.substr(0, 2) : dos_pattern.substr(0, split + 1);
    std::string pattern = split == std::string::npos
                              ? dos_pattern.substr(std::min<std::size_t>(2, dos_pattern.size()))
                              : dos_pattern.substr(split + 1);
    if (directory.size() < 3) directory = directory.substr(0, 2) + "\\";
    Resolution where = drives_.resolve(directory);
    if (!where.is_directory()) return {{}, Status(Refusal::path_not_found)};

    Result<std::vector<std::string>> found;
    auto table = dos_name_table(where.host);
    if (!table->listing().ok()) return {{}, table->listing()};
    for (const NamedEntry& entry : table->entries()) {
      if (entry.directory || entry.dos_name.empty() || entry.host_name.front() == '.') continue;
      if (!dos_pattern_matches(pattern, entry.dos_name)) continue;
      // Files only, as DOS found them: a FIFO, socket or device is no file to read or delete.
      if (Result<platform::HostEntry> file = host_files().stat(where.host / entry.host_name);
          file.ok() && !file.value.is_file())
        continue;
      found.value.push_back(directory + entry.dos_name);
    }
    if (found.value.empty()) found.status = Status(Refusal::file_not_found);
    return found;
  }

  Status check_directory(const std::string& dos_path) override {
    std::string directory = dos_path;
    if (directory.size() == 2 && directory[1] == ':') directory += '\\';
    Resolution where = drives_.resolve(directory);
    if (!where.is_directory()) return Status(Refusal::path_not_found);
    return {};
  }

  Result<char> current_drive() override {
    auto letter = drives_.current_drive();
    if (!letter) return {0, Status(Refusal::unknown_unit)};
    return {*letter};
  }

  Result<std::string> current_directory(char drive) override {
    auto directory = drives_.current_directory(drive);
    if (!directory) return {{}, Status(Refusal::unknown_unit)};
    return {*directory};
  }

 private:
  // A host file's handle is its descriptor; another's the lowest number free from 5 on, as DOS
  // hands out its handles above the standard five.
  Result<int> handed_out(Result<std::unique_ptr<OpenFile>> file) {
    if (!file.ok()) return {-1, file.status};
    int handle = file.value->host_descriptor();
    if (handle < 0)
      for (handle = 5; open_.contains(handle);) ++handle;
    open_[handle] = std::move(file.value);
    return {handle};
  }
  OpenFile* opened(int handle) {
    auto found = open_.find(handle);
    return found == open_.end() ? nullptr : found->second.get();
  }
  // A handle that was not opened here.
  static Status unknown_handle() { return Status(Refusal::other); }

  const Drives& drives_;
  std::map<int, std::unique_ptr<OpenFile>> open_;
};

}  // namespace

std::unique_ptr<FileSystem> make_host_file_system(const Drives& drives) {
  return std::make_unique<HostFileSystem>(drives);
}

FileSystem& host_file_system() {
  static HostFileSystem file_system(Drives::from_environment());
  return file_system;
}

}  // namespace dosfs
