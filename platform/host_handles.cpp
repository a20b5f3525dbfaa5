#include "platform/host_handles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// A file this program writes is marked in use (a shared advisory lock, gone with its descriptor).
void mark_in_use(int fd) { ::flock(fd, LOCK_SH | LOCK_NB); }

// A handle that was not opened here.
Status unknown_handle() { return Status(Refusal::other); }

}  // namespace

HostHandles::~HostHandles() {
  for (auto& [fd, file] : open_) ::close(fd);
}

Result<int> HostHandles::open(const fs::path& host, Access access) {
  int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
  int fd = open_without_waiting(host, flags);
  if (fd < 0) return {-1, status_on(host, HostCall::open, errno)};
  if (access != Access::read) mark_in_use(fd);
  open_[fd] = OpenFile{host};
  return {fd};
}

// Opened as open opens a file to read, so that a file it refuses has no size either, but never
// readied for reading: the open's own look at the file gives its size.
Result<std::int64_t> HostHandles::file_size(const fs::path& host) {
  struct stat status {};
  int fd = open_without_waiting(host, O_RDONLY | O_NONBLOCK, 0, &status);
  if (fd < 0) return {0, status_on(host, HostCall::open, errno)};
  ::close(fd);
  return {static_cast<std::int64_t>(status.st_size)};
}

Result<int> HostHandles::create(const fs::path& host, bool new_entry) {
  int fd = open_without_waiting(host, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return {-1, status_on(host, HostCall::create, errno)};
  mark_in_use(fd);
  OpenFile file{host};
  file.written = true;
  if (new_entry) file.new_entry_in = host.parent_path();
  open_[fd] = std::move(file);
  return {fd};
}

Result<std::size_t> HostHandles::read(int handle, void* buffer, std::size_t count) {
  auto file = open_.find(handle);
  if (file == open_.end()) return {0, unknown_handle()};
  ssize_t got;
  do {
    got = ::read(handle, buffer, count);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return {0, status_of(errno, HostCall::read, file->second.host)};
  return {static_cast<std::size_t>(got)};
}

Result<std::size_t> HostHandles::write(int handle, const void* buffer, std::size_t count) {
  auto file = open_.find(handle);
  if (file == open_.end()) return {0, unknown_handle()};
  file->second.written = true;
  // A write that takes nothing ends with ENOSPC, which is the full disk that it means.
  WriteEnd put = write_all(handle, std::string_view(static_cast<const char*>(buffer), count));
  if (put.error != 0) return {put.written, status_of(put.error, HostCall::write, file->second.host)};
  return {put.written};
}

Status HostHandles::truncate_here(int handle) {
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

Result<std::int64_t> HostHandles::seek(int handle, std::int64_t offset, Whence whence) {
  auto file = open_.find(handle);
  if (file == open_.end()) return {0, unknown_handle()};
  int from = whence == Whence::start ? SEEK_SET : whence == Whence::current ? SEEK_CUR : SEEK_END;
  off_t at = ::lseek(handle, static_cast<off_t>(offset), from);
  if (at < 0) return {0, status_of(errno, HostCall::read, file->second.host)};
  return {static_cast<std::int64_t>(at)};
}

Result<std::int64_t> HostHandles::size(int handle) {
  auto file = open_.find(handle);
  if (file == open_.end()) return {0, unknown_handle()};
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {0, status_of(errno, HostCall::read, file->second.host)};
  return {static_cast<std::int64_t>(status.st_size)};
}

Status HostHandles::close(int handle) {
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

Status HostHandles::remove(const fs::path& host) {
  if (::unlink(host.c_str()) != 0) return status_on(host, HostCall::remove, errno);
  return {};
}

bool HostHandles::is_other_than_file(const fs::path& host) {
  struct stat status {};
  return ::stat(host.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

}  // namespace platform
