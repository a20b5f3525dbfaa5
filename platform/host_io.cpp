#include "platform/host_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

int open_retrying(const std::filesystem::path& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

// open_retrying without waiting in the open, keeping the descriptor only for a file of a kind
// that `accepted` takes (one look at the host), else EACCES.
int open_accepting(const std::filesystem::path& path, int flags, mode_t mode, bool (*accepted)(mode_t),
                   struct stat* status_out) {
  int fd = open_retrying(path, flags | O_NONBLOCK, mode);
  if (fd < 0) {
    // A FIFO opened for writing with nobody reading it.
    if (errno == ENXIO) errno = EACCES;
    return -1;
  }
  struct stat own {};
  struct stat& status = status_out != nullptr ? *status_out : own;
  if (::fstat(fd, &status) != 0 || !accepted(status.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  // F_SETFL sets only the flags that may change after the open (O_APPEND, O_NONBLOCK and the
  // like): the caller's own, without the O_NONBLOCK of the open, are those the file keeps.
  if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags);
  return fd;
}

}  // namespace

int open_without_waiting(const std::filesystem::path& path, int flags, mode_t mode, struct stat* status) {
  return open_accepting(
      path, flags, mode, [](mode_t kind) { return S_ISREG(kind) || S_ISDIR(kind) || S_ISCHR(kind); }, status);
}

int open_file_to_read(const std::filesystem::path& path, int extra_flags, struct stat* status) {
  return open_accepting(
      path, O_RDONLY | extra_flags, 0, [](mode_t kind) { return S_ISREG(kind); }, status);
}

int read_chunks(int fd, const std::function<bool(std::string_view)>& chunk) {
  std::string buffer(1u << 16, '\0');
  for (;;) {
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0 || !chunk(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return 0;
  }
}

WriteEnd write_all(int fd, std::string_view bytes) {
  WriteEnd end;
  while (end.written < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + end.written, bytes.size() - end.written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      end.error = errno;
      return end;
    }
    if (put == 0) {
      end.error = ENOSPC;
      return end;
    }
    end.written += static_cast<std::size_t>(put);
  }
  return end;
}

bool is_host_directory(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool sync_folder(const std::filesystem::path& folder) {
  UniqueFd fd(open_retrying(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY));
  return fd && ::fsync(fd.get()) == 0;
}

}  // namespace platform
