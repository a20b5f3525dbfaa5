#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <unordered_map>

#include "dosfs/dos_names.h"
#include "dosfs/dos_pattern.h"
#include "dosfs/drives.h"
#include "platform/file_system.h"
#include "platform/host_io.h"
#include "platform/host_refusal.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The status of a failed host call on a path, telling a missing directory from a missing file.
Status status_on(const fs::path& host, HostCall call, int error_number) {
  bool directory_missing = error_number == ENOENT && !is_host_directory(host.parent_path());
  return status_of(error_number, call, host, directory_missing);
}

// A file this program writes is marked in use (a shared advisory lock, gone with its descriptor),
// so that COPY in another process refuses to replace it under the program.
void mark_in_use(int fd) { ::flock(fd, LOCK_SH | LOCK_NB); }

// What DOS answered for a path that did not resolve to an existing entry.
Status status_of_resolution(dosfs::Resolve status) {
  switch (status) {
    case dosfs::Resolve::found: return {};
    case dosfs::Resolve::missing_leaf: return Status(Refusal::file_not_found);
    case dosfs::Resolve::missing_path:
    case dosfs::Resolve::no_drive: return Status(Refusal::path_not_found);
  }
  return Status(Refusal::other);
}

// A handle that this file system did not open.
Status unknown_handle() { return Status(Refusal::other); }

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(const dosfs::Drives& drives) : drives_(drives) {}

  ~HostFileSystem() override {
    for (auto& [fd, file] : open_) ::close(fd);
  }

  Result<int> open(const std::string& dos_path, Access access) override {
    dosfs::Resolution where = drives_.resolve(dos_path);
    if (where.status != dosfs::Resolve::found) return {-1, status_of_resolution(where.status)};
    if (where.is_directory()) return {-1, Status(Refusal::access_denied)};
    int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
    int fd = open_without_waiting(where.host, flags);
    if (fd < 0) return {-1, status_on(where.host, HostCall::open, errno)};
    if (access != Access::read) mark_in_use(fd);
    open_[fd] = OpenFile{where.host};
    return {fd};
  }

  // Opened as open opens a file to read, so that a file it refuses has no size either, but
  // never readied for reading: the open's own look at the file gives its size.
  Result<std::int64_t> file_size(const std::string& dos_path) override {
    dosfs::Resolution where = drives_.resolve(dos_path);
    if (where.status != dosfs::Resolve::found) return {0, status_of_resolution(where.status)};
    if (where.is_directory()) return {0, Status(Refusal::access_denied)};
    struct stat status {};
    int fd = open_without_waiting(where.host, O_RDONLY | O_NONBLOCK, 0, &status);
    if (fd < 0) return {0, status_on(where.host, HostCall::open, errno)};
    ::close(fd);
    return {static_cast<std::int64_t>(status.st_size)};
  }

  Result<int> create(const std::string& dos_path) override {
    dosfs::Resolution where = drives_.resolve(dos_path);
    if (where.status != dosfs::Resolve::found && where.status != dosfs::Resolve::missing_leaf)
      return {-1, status_of_resolution(where.status)};
    if (where.is_directory()) return {-1, Status(Refusal::access_denied)};
    int fd = open_without_waiting(where.host, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return {-1, status_on(where.host, HostCall::create, errno)};
    mark_in_use(fd);
    OpenFile file{where.host};
    file.written = true;
    if (where.status == dosfs::Resolve::missing_leaf) {
      dosfs::forget_dos_name_table(where.host.parent_path());
      file.new_entry_in = where.host.parent_path();
    }
    open_[fd] = std::move(file);
    return {fd};
  }

  Result<std::size_t> read(int handle, void* buffer, std::size_t count) override {
    auto file = open_.find(handle);
    if (file == open_.end()) return {0, unknown_handle()};
    ssize_t got;
    do {
      got = ::read(handle, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return {0, status_of(errno, HostCall::read, file->second.host)};
    return {static_cast<std::size_t>(got)};
  }

  Result<std::size_t> write(int handle, const void* buffer, std::size_t count) override {
    auto file = open_.find(handle);
    if (file == open_.end()) return {0, unknown_handle()};
    file->second.written = true;
    // A write that takes nothing ends with ENOSPC, which is the full disk that it means.
    WriteEnd put = write_all(handle, std::string_view(static_cast<const char*>(buffer), count));
    if (put.error != 0) return {put.written, status_of(put.error, HostCall::write, file->second.host)};
    return {put.written};
  }

  Status truncate_here(int handle) override {
    auto file = open_.find(handle);
    if (file == open_.end()) return unknown_handle();
    const fs::path& host = file->second.host;
    struct stat status {};
    if (::fstat(handle, &status) != 0) return status_of(errno, HostCall::write, host);
    // A device ignores DOS's write of zero bytes; only a file has an end to move.
    if (!S_ISREG(status.st_mode)) return {};
    off_t here = ::lseek(handle, 0, SEEK_CUR);
    if (here < 0) return status_of(errno, HostCall::write, host);
    int result;
    do {
      result = ::ftruncate(handle, here);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return status_of(errno, HostCall::write, host);
    file->second.written = true;
    return {};
  }

  Result<std::int64_t> seek(int handle, std::int64_t offset, Whence whence) override {
    auto file = open_.find(handle);
    if (file == open_.end()) return {0, unknown_handle()};
    int from = whence == Whence::start ? SEEK_SET : whence == Whence::current ? SEEK_CUR : SEEK_END;
    off_t at = ::lseek(handle, static_cast<off_t>(offset), from);
    if (at < 0) return {0, status_of(errno, HostCall::read, file->second.host)};
    return {static_cast<std::int64_t>(at)};
  }

  Result<std::int64_t> size(int handle) override {
    auto file = open_.find(handle);
    if (file == open_.end()) return {0, unknown_handle()};
    struct stat status {};
    if (::fstat(handle, &status) != 0) return {0, status_of(errno, HostCall::read, file->second.host)};
    return {static_cast<std::int64_t>(status.st_size)};
  }

  Status close(int handle) override {
    auto found = open_.find(handle);
    if (found == open_.end()) return unknown_handle();
    OpenFile file = std::move(found->second);
    open_.erase(found);
    Status closed;
    // Written data must survive a power cut once the file is closed; devices and pipes cannot be
    // synchronised (EINVAL, EROFS) and have nothing to keep.
    if (file.written && ::fsync(handle) != 0 && errno != EINVAL && errno != EROFS)
      closed = status_of(errno, HostCall::close, file.host);
    // Linux frees the descriptor even when close reports EINTR, so it is never retried.
    if (::close(handle) != 0 && errno != EINTR && closed.ok())
      closed = status_of(errno, HostCall::close, file.host);
    if (!file.new_entry_in.empty()) sync_folder(file.new_entry_in);
    return closed;
  }

  Status remove(const std::string& dos_path) override {
    dosfs::Resolution where = drives_.resolve(dos_path);
    if (where.status != dosfs::Resolve::found) return status_of_resolution(where.status);
    if (where.is_directory()) return Status(Refusal::access_denied);
    // Only files are deleted: a FIFO, socket or device of that name stays.
    if (where.entry.st_mode != 0 && !S_ISREG(where.entry.st_mode)) return Status(Refusal::access_denied);
    if (::unlink(where.host.c_str()) != 0) return status_on(where.host, HostCall::remove, errno);
    dosfs::forget_dos_name_table(where.host.parent_path());
    return {};
  }

  Result<std::vector<std::string>> find_files(const std::string& dos_pattern) override {
    std::size_t split = dos_pattern.find_last_of("\\/");
    std::string directory =
        split == std::string::npos ? dos_pattern.substr(0, 2) : dos_pattern.substr(0, split + 1);
    std::string pattern = split == std::string::npos
                              ? dos_pattern.substr(std::min<std::size_t>(2, dos_pattern.size()))
                              : dos_pattern.substr(split + 1);
    if (directory.size() < 3) directory = directory.substr(0, 2) + "\\";
    dosfs::Resolution where = drives_.resolve(directory);
    if (!where.is_directory()) return {{}, Status(Refusal::path_not_found)};

    Result<std::vector<std::string>> found;
    auto table = dosfs::dos_name_table(where.host);
    for (const dosfs::NamedEntry& entry : table->entries()) {
      if (entry.directory || entry.dos_name.empty() || entry.host_name.front() == '.') continue;
      if (!dosfs::dos_pattern_matches(pattern, entry.dos_name)) continue;
      // Files only, as DOS found them: a FIFO, socket or device is no file to read or delete.
      struct stat status {};
      if (::stat((where.host / entry.host_name).c_str(), &status) == 0 && !S_ISREG(status.st_mode)) continue;
      found.value.push_back(directory + entry.dos_name);
    }
    if (found.value.empty()) found.status = Status(Refusal::file_not_found);
    return found;
  }

  Status check_directory(const std::string& dos_path) override {
    std::string directory = dos_path;
    if (directory.size() == 2 && directory[1] == ':') directory += '\\';
    dosfs::Resolution where = drives_.resolve(directory);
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
  struct OpenFile {
    fs::path host;  // what the host's words about it name
    bool written = false;
    fs::path new_entry_in = {};  // the directory of a newly created entry, synchronised at close
  };

  const dosfs::Drives& drives_;
  std::unordered_map<int, OpenFile> open_;
};

}  // namespace

std::unique_ptr<FileSystem> make_host_file_system(const dosfs::Drives& drives) {
  return std::make_unique<HostFileSystem>(drives);
}

FileSystem& host_file_system() {
  static HostFileSystem file_system(dosfs::Drives::from_environment());
  return file_system;
}

}  // namespace platform
