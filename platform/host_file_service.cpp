#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_service.h"
#include "platform/host_io.h"
#include "platform/host_refusal.h"
#include "platform/run_lock.h"
#include "platform/unique_fd.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The host's refusal as the service gives it: the kind, and the host's words alone.
Status refused(int error_number, HostCall call = HostCall::open) {
  Refusal refusal = refusal_of(error_number, call);
  return Status(refusal == Refusal::none ? Refusal::other : refusal, std::strerror(error_number));
}
Status refused_now(HostCall call = HostCall::open) { return refused(errno, call); }

bool written_whole(int fd, std::string_view bytes) { return write_all(fd, bytes).error == 0; }

FileStamp stamp_of_status(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

HostEntry entry_from(const struct stat& info) {
  HostEntry entry;
  entry.kind = S_ISREG(info.st_mode)   ? HostEntry::Kind::file
               : S_ISDIR(info.st_mode) ? HostEntry::Kind::directory
               : S_ISLNK(info.st_mode) ? HostEntry::Kind::link
               : S_ISCHR(info.st_mode) ? HostEntry::Kind::device
                                       : HostEntry::Kind::other;
  entry.stamp = stamp_of_status(info);
  entry.own = info.st_uid == ::geteuid();
  entry.owner_id = info.st_uid;
  entry.permissions = info.st_mode & 07777;
  return entry;
}

Status flushed_folder(const fs::path& folder) { return sync_folder(folder) ? Status() : refused_now(); }

Status write_new_file(const fs::path& path, std::string_view bytes) {
  UniqueFd fd(open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
  if (!fd) return refused_now(HostCall::create);
  if (!written_whole(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
    Status status = refused_now(HostCall::write);
    ::unlink(path.c_str());
    return status;
  }
  return {};
}

Status copy_into_new_file(const fs::path& from, const fs::path& to) {
  UniqueFd in(open_retrying(from.c_str(), O_RDONLY));
  if (!in) return refused_now();
  UniqueFd out(open_retrying(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
  if (!out) return refused_now(HostCall::create);
  std::vector<char> buffer(1 << 20);
  int error = 0;
  for (;;) {
    ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;
    if (WriteEnd end = write_all(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        end.error != 0) {
      error = end.error;
      break;
    }
  }
  // The copy is the file as the board knows it: its mode, its owner where the host lets this user
  // give it (root may), and its times (boards list new files by date).
  struct stat original {};
  if (error == 0 && ::fstat(in.get(), &original) == 0) {
    if (::fchown(out.get(), original.st_uid, original.st_gid) != 0) {
      // Only root gives a file away; this user's copy is the user's.
    }
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    if (::fchmod(out.get(), original.st_mode & 07777) != 0 || ::futimens(out.get(), times) != 0)
      error = errno;
  }
  if (error == 0 && ::fsync(out.get()) != 0) error = errno;
  if (error != 0) ::unlink(to.c_str());
  return error == 0 ? Status() : refused(error, HostCall::write);
}

// The temporary name new content is written under before it is renamed over `path`; whatever
// an earlier run killed on the way left there is removed first.
fs::path free_temporary_beside(const fs::path& path) {
  fs::path temporary = path;
  temporary += ".quilldock-undo";
  ::unlink(temporary.c_str());
  return temporary;
}

class HostAppendFile final : public AppendFile {
 public:
  explicit HostAppendFile(UniqueFd fd) : fd_(std::move(fd)) {}
  // A pipe or a terminal has nothing to flush to a disk: its bytes count as written.
  Status append(std::string_view bytes, Flush flush) override {
    if (!fd_) return refused(EBADF, HostCall::write);
    int error = write_all(fd_.get(), bytes).error;
    if (error == 0 && flush == Flush::now && ::fdatasync(fd_.get()) != 0 && errno != EINVAL) error = errno;
    if (error == 0) return {};
    fd_.reset();
    return refused(error, HostCall::write);
  }

 private:
  UniqueFd fd_;
};

class HostReadableFile final : public ReadableFile {
 public:
  HostReadableFile(UniqueFd fd, const FileStamp& stamp) : fd_(std::move(fd)), stamp_(stamp) {}
  const FileStamp& stamp() const override { return stamp_; }
  Result<std::string> read_at(std::uint64_t offset, std::size_t count) const override {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    // A read that stops short before the end of the file as it was opened is taken on; one at
    // that end asks no more (the files read so are replaced, never appended to).
    while (got < count && offset + got < stamp_.size) {
      ssize_t read = ::pread(fd_.get(), bytes.data() + got, count - got, static_cast<off_t>(offset + got));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) return {{}, refused_now(HostCall::read)};
      if (read == 0) break;
      got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return {std::move(bytes), {}};
  }

 private:
  UniqueFd fd_;
  FileStamp stamp_;
};

// The status of a failed host call on a path for the DOS file services: the path in the message,
// and a missing directory told from a missing file.
Status status_on(const fs::path& host, HostCall call, int error_number) {
  bool directory_missing = error_number == ENOENT && !is_host_directory(host.parent_path());
  return status_of(error_number, call, host, directory_missing);
}

// A file this program writes is marked in use (a shared advisory lock, gone with its descriptor).
void mark_in_use(int fd) { ::flock(fd, LOCK_SH | LOCK_NB); }

class HostOpenFile final : public OpenFile {
 public:
  // `new_entry_in`: the folder of a newly created entry, flushed at close.
  HostOpenFile(UniqueFd fd, fs::path host, bool written, fs::path new_entry_in = {})
      : fd_(std::move(fd)),
        host_(std::move(host)),
        written_(written),
        new_entry_in_(std::move(new_entry_in)) {}

  Result<std::size_t> read(void* buffer, std::size_t count) override {
    ssize_t got;
    do {
      got = ::read(fd_.get(), buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return {0, status_of(errno, HostCall::read, host_)};
    return {static_cast<std::size_t>(got)};
  }

  Result<std::size_t> write(const void* buffer, std::size_t count) override {
    written_ = true;
    // A write that takes nothing ends with ENOSPC, which is the full disk that it means.
    WriteEnd put = write_all(fd_.get(), std::string_view(static_cast<const char*>(buffer), count));
    if (put.error != 0) return {put.written, status_of(put.error, HostCall::write, host_)};
    return {put.written};
  }

  Status truncate_here() override {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) return status_of(errno, HostCall::write, host_);
    // A device ignores DOS's write of zero bytes; only a file has an end to move.
    if (!S_ISREG(info.st_mode)) return {};
    off_t here = ::lseek(fd_.get(), 0, SEEK_CUR);
    if (here < 0) return status_of(errno, HostCall::write, host_);
    int result;
    do {
      result = ::ftruncate(fd_.get(), here);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return status_of(errno, HostCall::write, host_);
    written_ = true;
    return {};
  }

  Result<std::int64_t> seek(std::int64_t offset, Whence whence) override {
    int from = whence == Whence::start ? SEEK_SET : whence == Whence::current ? SEEK_CUR : SEEK_END;
    off_t at = ::lseek(fd_.get(), static_cast<off_t>(offset), from);
    if (at < 0) return {0, status_of(errno, HostCall::read, host_)};
    return {static_cast<std::int64_t>(at)};
  }

  Result<std::int64_t> size() override {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) return {0, status_of(errno, HostCall::read, host_)};
    return {static_cast<std::int64_t>(info.st_size)};
  }

  Status close() override {
    Status closed;
    // Written data must survive a power cut once the file is closed; devices and pipes cannot be
    // synchronised (EINVAL, EROFS) and have nothing to keep.
    if (written_ && ::fsync(fd_.get()) != 0 && errno != EINVAL && errno != EROFS)
      closed = status_of(errno, HostCall::close, host_);
    if (int error = fd_.close_checked(); error != 0 && error != EINTR && closed.ok())
      closed = status_of(error, HostCall::close, host_);
    if (!new_entry_in_.empty()) sync_folder(new_entry_in_);
    return closed;
  }
  int host_descriptor() const override { return fd_.get(); }

 private:
  UniqueFd fd_;
  fs::path host_;  // what the host's words about it name
  bool written_ = false;
  fs::path new_entry_in_;
};

class HostFileLock final : public FileLock {
 public:
  explicit HostFileLock(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;  // the lock goes with its descriptor
};

class HostFileService final : public FileService {
 public:
  Result<HostEntry> stat(const fs::path& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {{}, refused_now()};
    return {entry_from(info), {}};
  }
  Result<HostEntry> lstat(const fs::path& path) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {{}, refused_now()};
    return {entry_from(info), {}};
  }
  bool is_standard_input(const fs::path& path) override {
    struct stat input {};
    struct stat named {};
    return ::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) &&
           ::stat(path.c_str(), &named) == 0 && input.st_dev == named.st_dev && input.st_ino == named.st_ino;
  }
  Result<std::vector<std::string>> list_folder(const fs::path& folder) override {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      names.push_back(it->path().filename().string());
    if (error) return {{}, refused(error.value(), HostCall::list)};
    return {std::move(names), {}};
  }
  Status list_entries(const fs::path& folder, const std::function<bool(const FolderEntry&)>& take) override {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return refused_now(HostCall::list);
    int directory_fd = ::dirfd(directory);
    while (dirent* found = ::readdir(directory)) {
      std::string_view name = found->d_name;
      if (name == "." || name == "..") continue;
      FolderEntry entry{std::string(name), false};
      if (found->d_type == DT_DIR) {
        entry.directory = true;
      } else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
        struct stat info {};
        entry.directory = ::fstatat(directory_fd, found->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
      }
      if (!take(entry)) break;
    }
    ::closedir(directory);
    return {};
  }
  timespec now() override {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
  }

  Result<std::string> read_file(const fs::path& path, std::uint64_t from, std::uint64_t count) override {
    UniqueFd fd(open_retrying(path.c_str(), O_RDONLY));
    if (!fd) return {{}, refused_now()};
    if (from > 0 && ::lseek(fd.get(), static_cast<off_t>(from), SEEK_SET) < 0)
      return {{}, refused_now(HostCall::read)};
    std::string bytes;
    int error = platform::read_chunks(fd.get(), [&](std::string_view chunk) {
      bytes.append(chunk.substr(
          0, static_cast<std::size_t>(std::min<std::uint64_t>(count - bytes.size(), chunk.size()))));
      return bytes.size() < count;
    });
    if (error != 0) return {{}, refused(error, HostCall::read)};
    return {std::move(bytes), {}};
  }

  Result<std::uint64_t> read_chunks(const fs::path& path, std::uint64_t limit,
                                    const std::function<bool(std::string_view)>& chunk,
                                    Links links) override {
    struct stat info {};
    UniqueFd fd(open_file_to_read(path, links == Links::refuse ? O_NOFOLLOW : 0, &info));
    if (!fd) return {0, refused_now()};
    // Large files are read a MiB at a time, the host told to read ahead; a small one (most uploads)
    // needs no more than its size, and one in between (the work and cost files of a long review)
    // 64 KiB at a time, so that reading them at the end of a review of any number of files takes
    // no more memory than one of a few. The buffer is never cleared first, which costs more than
    // hashing it.
    constexpr std::uint64_t largest_buffer = 1 << 20;
    constexpr std::uint64_t middle_buffer = 64 << 10;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::size_t buffer_size = static_cast<std::size_t>(
        size >= largest_buffer ? largest_buffer : std::clamp<std::uint64_t>(size + 1, 4096, middle_buffer));
    if (size >= largest_buffer) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
    std::uint64_t total = 0;
    while (total < limit) {
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_size, limit - total));
      ssize_t got = ::read(fd.get(), buffer.get(), want);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return {total, refused_now(HostCall::read)};
      if (got == 0) break;
      total += static_cast<std::uint64_t>(got);
      if (!chunk(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) break;
    }
    return {total, {}};
  }
  Result<std::unique_ptr<ReadableFile>> open_to_read(const fs::path& path) override {
    struct stat info {};
    // O_NONBLOCK, which changes nothing for an ordinary file, stays: one call fewer.
    UniqueFd fd(open_file_to_read(path, O_NOFOLLOW | O_NONBLOCK, &info));
    if (!fd) return {nullptr, refused_now()};
    return {std::make_unique<HostReadableFile>(std::move(fd), stamp_of_status(info)), {}};
  }
  Result<std::unique_ptr<OpenFile>> open_file(const fs::path& path, Access access) override {
    int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
    UniqueFd fd(open_without_waiting(path, flags));
    if (!fd) return {nullptr, status_on(path, HostCall::open, errno)};
    if (access != Access::read) mark_in_use(fd.get());
    return {std::make_unique<HostOpenFile>(std::move(fd), path, false)};
  }
  // Opened as open_file opens a file to read, so that a file it refuses has no size either; the
  // open's own look at the file gives its size.
  Result<std::int64_t> open_file_size(const fs::path& path) override {
    struct stat info {};
    UniqueFd fd(open_without_waiting(path, O_RDONLY | O_NONBLOCK, 0, &info));
    if (!fd) return {0, status_on(path, HostCall::open, errno)};
    return {static_cast<std::int64_t>(info.st_size)};
  }
  Result<std::unique_ptr<OpenFile>> create_file(const fs::path& path, bool new_entry) override {
    UniqueFd fd(open_without_waiting(path, O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (!fd) return {nullptr, status_on(path, HostCall::create, errno)};
    mark_in_use(fd.get());
    return {std::make_unique<HostOpenFile>(std::move(fd), path, true,
                                           new_entry ? path.parent_path() : fs::path())};
  }
  Status delete_file(const fs::path& path) override {
    if (::unlink(path.c_str()) != 0) return status_on(path, HostCall::remove, errno);
    return {};
  }
  Result<std::uint64_t> free_space(const fs::path& path) override {
    std::error_code error;
    fs::space_info space = fs::space(path, error);
    if (error) return {0, refused(error.value())};
    return {space.available, {}};
  }

  Result<std::unique_ptr<AppendFile>> open_append(const fs::path& path, Start start,
                                                  unsigned permissions) override {
    UniqueFd fd(open_retrying(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, permissions));
    if (fd) {
      if (!sync_folder(path.parent_path())) return {nullptr, refused_now()};
    } else {
      if (errno != EEXIST) return {nullptr, refused_now(HostCall::create)};
      fd.reset(open_retrying(path, O_WRONLY | O_APPEND | (start == Start::empty ? O_TRUNC : 0)));
      if (!fd) return {nullptr, refused_now()};
    }
    return {std::make_unique<HostAppendFile>(std::move(fd)), {}};
  }

  Status replace_file(const fs::path& path, std::string_view bytes) override {
    fs::path temporary = free_temporary_beside(path);
    if (Status written = write_new_file(temporary, bytes); !written.ok()) return written;
    return rename_file(temporary, path);
  }
  Status write_then_rename(const fs::path& temporary, const fs::path& path,
                           const std::function<bool(const PieceSink&)>& write) override {
    UniqueFd fd(open_retrying(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600));
    if (!fd) return refused_now(HostCall::create);
    int error = 0;
    const bool whole = write([&](std::string_view piece) {
      error = write_all(fd.get(), piece).error;
      return error == 0;
    });
    if (whole && error == 0 && ::fdatasync(fd.get()) != 0) error = errno;
    if (int closed = fd.close_checked(); error == 0) error = closed;
    if (whole && error == 0 && ::rename(temporary.c_str(), path.c_str()) == 0) return {};
    if (error == 0) error = whole ? errno : EINVAL;
    ::unlink(temporary.c_str());
    return refused(error, HostCall::write);
  }
  Status keep_file(const fs::path& original, const fs::path& kept) override {
    if (::link(original.c_str(), kept.c_str()) != 0)
      if (Status copied = copy_into_new_file(original, kept); !copied.ok()) return copied;
    return flushed_folder(kept.parent_path());
  }
  Status put_back_file(const fs::path& kept, const fs::path& original) override {
    if (::rename(kept.c_str(), original.c_str()) == 0) {
      if (Status flushed = flushed_folder(original.parent_path()); !flushed.ok()) return flushed;
      return flushed_folder(kept.parent_path());
    }
    if (errno != EXDEV) return refused_now();
    fs::path temporary = free_temporary_beside(original);
    if (Status copied = copy_into_new_file(kept, temporary); !copied.ok()) return copied;
    return rename_file(temporary, original);
  }
  Status rename_file(const fs::path& from, const fs::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return refused_now();
    if (Status flushed = flushed_folder(to.parent_path()); !flushed.ok()) return flushed;
    return flushed_folder(from.parent_path());
  }
  Status remove_file(const fs::path& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return refused_now(HostCall::remove);
    return flushed_folder(path.parent_path());
  }
  Status cut_file(const fs::path& path, std::uint64_t length, std::string_view tail) override {
    UniqueFd fd(open_retrying(path.c_str(), O_WRONLY));
    if (!fd) return refused_now();
    if (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0 ||
        ::lseek(fd.get(), static_cast<off_t>(length), SEEK_SET) < 0 || !written_whole(fd.get(), tail) ||
        ::fsync(fd.get()) != 0)
      return refused_now(HostCall::write);
    return {};
  }

  Status make_own_folder(const fs::path& path) override {
    std::error_code error;
    if (fs::is_directory(path, error)) return {};
    fs::create_directories(path.parent_path(), error);
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return {};
    return refused_now(HostCall::create);
  }
  Status make_folder_and_parents(const fs::path& path) override {
    std::error_code error;
    fs::create_directories(path, error);
    return error ? refused(error.value(), HostCall::create) : Status();
  }
  Result<bool> make_new_folder(const fs::path& path) override {
    if (::mkdir(path.c_str(), 0700) != 0) {
      if (errno == EEXIST) return {false, {}};
      return {false, refused_now(HostCall::create)};
    }
    // The folder is this user's alone, whatever the umask left of 0700.
    if (::chmod(path.c_str(), 0700) != 0) return {false, refused_now()};
    return {true, flushed_folder(path.parent_path())};
  }
  Status remove_tree(const fs::path& path) override {
    std::error_code error;
    fs::remove_all(path, error);
    return error ? refused(error.value(), HostCall::remove) : Status();
  }

  Result<fs::path> resolved_path(const fs::path& path) override {
    std::error_code error;
    // A path that exists whole (the usual case) resolves in one call.
    if (fs::path real = fs::canonical(path, error); !error) return {std::move(real)};
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return {{}, refused(error.value())};
    return {std::move(resolved)};
  }
  Result<fs::path> working_directory() override {
    std::error_code error;
    fs::path working = fs::current_path(error);
    if (error) return {{}, refused(error.value())};
    return {std::move(working)};
  }

  std::unique_ptr<FolderLock> lock_folder(const fs::path& folder) override {
    return std::make_unique<RunLock>(folder);
  }
  Result<std::unique_ptr<FileLock>> lock_file(const fs::path& path) override {
    UniqueFd fd(open_retrying(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600));
    if (!fd) return {nullptr, refused_now(HostCall::create)};
    while (::flock(fd.get(), LOCK_EX) != 0)
      if (errno != EINTR) return {nullptr, refused_now()};
    return {std::make_unique<HostFileLock>(std::move(fd)), {}};
  }
};

}  // namespace

FileService& host_file_service() {
  static HostFileService service;
  return service;
}

}  // namespace platform
