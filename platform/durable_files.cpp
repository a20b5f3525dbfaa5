#include "platform/durable_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/host_io.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool written_whole(int fd, std::string_view bytes) { return write_all(fd, bytes).error == 0; }

}  // namespace

std::optional<std::string> read_whole_file(const fs::path& path, std::uint64_t from) {
  int fd = open_retrying(path.c_str(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  // A start past the end is no failure: lseek accepts it and nothing is left to read, so a 10-byte
  // file read from 12 gives an empty string, not nullopt.
  if (from > 0 && ::lseek(fd, static_cast<off_t>(from), SEEK_SET) < 0) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  int error = read_chunks(fd, [&](std::string_view chunk) {
    bytes.append(chunk);
    return true;
  });
  ::close(fd);
  if (error != 0) return std::nullopt;
  return bytes;
}

namespace {

// O_EXCL makes an existing name a failure, so the unlink after a failed write or flush removes
// only what this call created.
bool write_new_file(const fs::path& path, std::string_view bytes) {
  int fd = open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  bool written = written_whole(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) ::unlink(path.c_str());
  return written;
}

bool copy_into_new_file(const fs::path& from, const fs::path& to) {
  int in = open_retrying(from.c_str(), O_RDONLY);
  if (in < 0) return false;
  int out = open_retrying(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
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
    if (!written_whole(out, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      copied = false;
      break;
    }
  }
  // The copy is the file as the board knows it: its mode, its owner where the host lets this user
  // give it (root may), and its times (boards list new files by date).
  struct stat original {};
  if (copied && ::fstat(in, &original) == 0) {
    if (::fchown(out, original.st_uid, original.st_gid) != 0) {
      // Only root gives a file away; this user's copy is the user's.
    }
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    copied = ::fchmod(out, original.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
  }
  copied = copied && ::fsync(out) == 0;
  ::close(in);
  ::close(out);
  if (!copied) ::unlink(to.c_str());
  return copied;
}

// The temporary name new content is written under before it is renamed over `path`; whatever
// an earlier run killed on the way left there is removed first.
fs::path free_temporary_beside(const fs::path& path) {
  // The suffix joins the file name itself ("LOG.TXT" becomes "LOG.TXT.quilldock-undo"), which
  // keeps the temporary in the target's folder for the rename.
  fs::path temporary = path;
  temporary += ".quilldock-undo";
  ::unlink(temporary.c_str());
  return temporary;
}

}  // namespace

bool replace_file_durably(const fs::path& path, std::string_view bytes) {
  fs::path temporary = free_temporary_beside(path);
  if (!write_new_file(temporary, bytes)) return false;
  return rename_durably(temporary, path);
}

bool keep_file(const fs::path& original, const fs::path& kept) {
  // Any failed link leads to the copy, not only one across file systems. An existing `kept` makes
  // both fail, so content kept earlier is not overwritten. After a link both names share one
  // inode: writing into the original in place would change the kept content too.
  if (::link(original.c_str(), kept.c_str()) != 0 && !copy_into_new_file(original, kept)) return false;
  return sync_folder(kept.parent_path());
}

// False does not prove that nothing changed: the rename may have happened and a folder flush
// failed.
bool rename_durably(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  return sync_folder(to.parent_path()) && sync_folder(from.parent_path());
}

bool put_back_kept_file(const fs::path& kept, const fs::path& original) {
  // When both names are still links to one inode, rename succeeds without doing anything and
  // `kept` stays, which is right because the content is already the same.
  if (::rename(kept.c_str(), original.c_str()) == 0)
    return sync_folder(original.parent_path()) && sync_folder(kept.parent_path());
  if (errno != EXDEV) return false;
  fs::path temporary = free_temporary_beside(original);
  if (!copy_into_new_file(kept, temporary)) return false;
  return rename_durably(temporary, original);
}

bool remove_durably(const fs::path& path) {
  // A file already gone counts as removed, and the folder is flushed even then.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  return sync_folder(path.parent_path());
}

bool cut_file(const fs::path& path, std::uint64_t length, std::string_view tail) {
  int fd = open_retrying(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  // Without O_APPEND the offset starts at 0, so the seek is what puts the tail at the cut. Ten
  // bytes cut to 6 with a tail of 2 end as 8; a length beyond the end fills the gap with zeros.
  bool cut = ::ftruncate(fd, static_cast<off_t>(length)) == 0 &&
             ::lseek(fd, static_cast<off_t>(length), SEEK_SET) >= 0 && written_whole(fd, tail) &&
             ::fsync(fd) == 0;
  ::close(fd);
  return cut;
}

std::optional<FileStamp> stamp_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return stamp_from(info);
}

std::optional<FileStamp> stamp_from(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                   static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool is_standard_input(const fs::path& path) {
  struct stat input {};
  struct stat named {};
  return ::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) && ::stat(path.c_str(), &named) == 0 &&
         input.st_dev == named.st_dev && input.st_ino == named.st_ino;
}

bool is_same_entry(const fs::path& a, const fs::path& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

int FlushedAppendFile::open(const fs::path& path, Start start, mode_t permissions) {
  // The exclusive create tells whether this call made the file; only then does the folder have a
  // new entry to flush.
  fd_.reset(open_retrying(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, permissions));
  if (fd_) {
    if (!sync_folder(path.parent_path())) {
      // Saved first, since closing the descriptor may change errno.
      int error = errno;
      fd_.reset();
      return error;
    }
    return 0;
  }
  if (errno != EEXIST) return errno;
  fd_.reset(open_retrying(path, O_WRONLY | O_APPEND | (start == Start::empty ? O_TRUNC : 0)));
  return fd_ ? 0 : errno;
}

int FlushedAppendFile::append(std::string_view bytes, Flush flush) {
  if (!fd_) return EBADF;
  int error = write_all(fd_.get(), bytes).error;
  if (error == 0 && flush == Flush::now && ::fdatasync(fd_.get()) != 0 && errno != EINVAL) error = errno;
  if (error != 0) fd_.reset();
  return error;
}

}  // namespace platform
