/*
 * Changes files so that success is reported only after fsync has flushed the contents, the folder
 * entries, or both, as the change needs. New contents go through write_all into a file that must
 * not exist yet, and a rename then puts them in place in one step. Failure comes back as false or
 * an empty optional. It does not always mean that nothing changed, since a flush can fail after
 * the rename or removal was done.
 */
#include "quilldock/durable_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quilldock {

namespace fs = std::filesystem;

// A write may take only part of the bytes, so the rest is offered again, and an interrupted one is
// repeated. Empty input succeeds without a write.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

bool sync_folder(const fs::path& folder) {
  // The parent path of a bare file name is empty and stands for the current folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// An empty file gives an empty string; nothing is given only when opening or reading fails.
std::optional<std::string> read_whole_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

namespace {

bool write_new_file(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  // A partly written file is removed, or it would block the next exclusive creation under this
  // name.
  if (!written) ::unlink(path.c_str());
  return written;
}

bool copy_into_new_file(const fs::path& from, const fs::path& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(1 << 20);
  bool copied = true;
  for (;;) {
    ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) copied = false;
    if (got <= 0) break;
    if (!write_all(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      copied = false;
      break;
    }
  }
  copied = copied && ::fsync(out) == 0;
  ::close(in);
  ::close(out);
  if (!copied) ::unlink(to.c_str());
  return copied;
}

}  // namespace

bool replace_file_durably(const fs::path& path, std::string_view bytes) {
  fs::path temporary = path;
  temporary += ".quilldock-undo";
  ::unlink(temporary.c_str());
  if (!write_new_file(temporary, bytes)) return false;
  return rename_durably(temporary, path);
}

bool keep_file(const fs::path& original, const fs::path& kept) {
  // Both ways refuse an existing `kept`, so an earlier kept file is never overwritten.
  if (::link(original.c_str(), kept.c_str()) != 0 && !copy_into_new_file(original, kept)) return false;
  return sync_folder(kept.parent_path());
}

bool rename_durably(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  return sync_folder(to.parent_path()) && sync_folder(from.parent_path());
}

bool remove_durably(const fs::path& path) {
  // A file already gone counts as removed, so the call can be repeated after a crash.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  return sync_folder(path.parent_path());
}

bool cut_file(const fs::path& path, std::uint64_t length, std::string_view tail) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The descriptor starts at offset 0, hence the seek before the tail. Cutting 100 bytes to 60
  // with a tail of 5 leaves 65; a length beyond the end fills the gap with zero bytes.
  bool cut = ::ftruncate(fd, static_cast<off_t>(length)) == 0 &&
             ::lseek(fd, static_cast<off_t>(length), SEEK_SET) >= 0 && write_all(fd, tail) &&
             ::fsync(fd) == 0;
  ::close(fd);
  return cut;
}

std::optional<FileStamp> stamp_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                   static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace quilldock
