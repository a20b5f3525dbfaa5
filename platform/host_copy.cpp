#include "platform/host_copy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host_io.h"
#include "platform/host_refusal.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Chunks small enough that a stop is answered soon, large enough that the kernel does the work.
constexpr std::size_t chunk_bytes = 64u << 20;

bool kernel_call_unsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// Copies chunk by chunk with `copy_chunk` (which returns what a read or write call returns) until
// the source's end or a stop: 0, the host's error number, or that number negated when the very
// first chunk is refused as a call these files do not allow (another way may then serve).
template <typename CopyChunk>
int copy_chunks(const CopyChunk& copy_chunk, const std::function<bool()>& stop_requested, bool& stopped) {
  bool first = true;
  while (true) {
    if (stop_requested && stop_requested()) {
      stopped = true;
      return 0;
    }
    ssize_t put = copy_chunk();
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && first && kernel_call_unsupported(errno)) return -errno;
    if (put < 0) return errno;
    if (put == 0) return 0;
    first = false;
  }
}

// copy_file_range, else sendfile, else plain reads and writes: 0 or the host's error number.
int copy_contents(int from, int to, const std::function<bool()>& stop_requested, bool& stopped) {
  int error = copy_chunks([&] { return ::copy_file_range(from, nullptr, to, nullptr, chunk_bytes, 0); },
                          stop_requested, stopped);
  if (error < 0)
    error = copy_chunks([&] { return ::sendfile(to, from, nullptr, chunk_bytes); }, stop_requested, stopped);
  if (error >= 0) return error;
  std::vector<char> buffer(1u << 20);
  auto read_and_write = [&]() -> ssize_t {
    ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got <= 0) return got;
    WriteEnd put = write_all(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    errno = put.error;
    return put.error == 0 ? got : -1;
  };
  error = copy_chunks(read_and_write, stop_requested, stopped);
  return error < 0 ? -error : error;
}

// A copy's hidden temporary file is named ".copy-PID-N", after the process that writes it.
constexpr std::string_view temporary_prefix = ".copy-";

// The process that made a copy's temporary file of this name; nothing for any other name.
std::optional<pid_t> copy_leftover_owner(std::string_view name) {
  if (!name.starts_with(temporary_prefix)) return std::nullopt;
  name.remove_prefix(temporary_prefix.size());
  std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos) return std::nullopt;
  pid_t pid = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 10'000'000) return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Removes what a copy killed on the way left behind in the folder (its process is gone). Only the
// host names are read, not the folder's DOS name table: this runs for every copy that goes
// through a hidden name, and an area may hold a great many files.
void remove_leftovers(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::string name = entry->path().filename().string();
    auto owner = copy_leftover_owner(name);
    if (!owner || *owner == ::getpid()) continue;
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;  // its copy may still be running
    struct stat status {};
    if (::lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
      ::unlink(entry->path().c_str());
  }
}

// A fresh, hidden name in the destination's folder (DIR does not list names beginning with a dot).
fs::path temporary_name(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
  return folder /
         (std::string(temporary_prefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// The file the copy is written into. Where the host allows, it has no name at all until it is
// whole (a copy killed on the way leaves nothing); else a fresh hidden name, `made`.
UniqueFd make_temporary(const fs::path& folder, mode_t mode, fs::path& made, int& error) {
  // Naming it later goes through /proc/self/fd.
  if (::access("/proc/self/fd", X_OK) == 0) {
    int unnamed = open_retrying(folder, O_TMPFILE | O_WRONLY, mode);
    if (unnamed >= 0) return UniqueFd(unnamed);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path name = temporary_name(folder);
    int fd = open_retrying(name, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      made = name;
      return UniqueFd(fd);
    }
    if (errno != EEXIST) {
      error = errno;
      return UniqueFd();
    }
  }
  error = EEXIST;
  return UniqueFd();
}

// Gives an unnamed file the name `target`: linked straight there when the name is free, else
// linked to a hidden name and renamed over the old file. 0 or the host's error number.
int name_unnamed(int fd, const fs::path& target) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != EEXIST) return errno;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path name = temporary_name(target.parent_path());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (::rename(name.c_str(), target.c_str()) == 0) return 0;
    int error = errno;
    ::unlink(name.c_str());
    return error;
  }
  return EEXIST;
}

// True when another process of the run has the file open for writing (quilldock's work file):
// replacing it would drop every line written after.
bool in_use_elsewhere(const fs::path& file) {
  UniqueFd fd(open_retrying(file, O_RDONLY | O_NONBLOCK));
  if (!fd) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return false;
  return errno == EWOULDBLOCK;
}

Status copy_to_device(int from, const fs::path& destination, const std::function<bool()>& stop_requested) {
  UniqueFd to(open_without_waiting(destination, O_WRONLY));
  if (to.get() < 0) return command_write_refused(errno, destination);
  bool stopped = false;
  int error = copy_contents(from, to.get(), stop_requested, stopped);
  if (stopped) return Status(Refusal::stopped);
  if (error == 0) error = to.close_checked();
  return error == 0 ? Status() : command_write_refused(error, destination);
}

}  // namespace

Status copy_file_into_place(const fs::path& source, const fs::path& destination,
                            const std::function<bool()>& stop_requested) {
  // The source is named by its real path, so a link put in its place after the caller looked
  // is not followed.
  UniqueFd from(open_without_waiting(source, O_RDONLY | O_NOFOLLOW));
  if (from.get() < 0) {
    const int error = errno;
    return Status(error == EACCES ? Refusal::access_denied : Refusal::file_not_found,
                  host_words(error, source));
  }
  struct stat source_status {};
  if (::fstat(from.get(), &source_status) != 0 || !S_ISREG(source_status.st_mode))
    return Status(Refusal::file_not_found);

  fs::path target = destination;
  struct stat target_status {};
  bool replaces = false;
  if (::stat(destination.c_str(), &target_status) == 0) {
    if (S_ISDIR(target_status.st_mode)) return Status(Refusal::access_denied);
    if (!S_ISREG(target_status.st_mode)) return copy_to_device(from.get(), destination, stop_requested);
    // A file without write permission is DOS's read-only file.
    if ((target_status.st_mode & 0222) == 0) return Status(Refusal::access_denied);
    if (in_use_elsewhere(destination)) return Status(Refusal::access_denied);
    replaces = true;
    std::error_code error;
    fs::path real = fs::canonical(destination, error);
    if (!error) target = real;
  } else if (errno != ENOENT) {
    return command_write_refused(errno, destination);
  }

  fs::path folder = target.parent_path();
  fs::path temporary;
  int error = 0;
  // The copy has its source's permission bits, never wider (and the umask still applies), as cp
  // gives them: a private file stays private.
  UniqueFd to = make_temporary(folder, source_status.st_mode & 0777, temporary, error);
  if (to.get() < 0) return command_write_refused(error, folder);
  // Only a copy that passes through a hidden name (one that replaces a file, or any copy where the
  // host has no unnamed files) could have left one behind when killed, so only such a copy looks
  // for the leftovers of earlier ones: a copy of a new file into a full area reads no folder.
  if (replaces || !temporary.empty()) remove_leftovers(folder);

  bool stopped = false;
  error = copy_contents(from.get(), to.get(), stop_requested, stopped);
  if (error == 0 && !stopped) {
    // DOS kept the source's date and time on a copy.
    const timespec times[2] = {source_status.st_atim, source_status.st_mtim};
    ::futimens(to.get(), times);
    if (::fsync(to.get()) != 0) error = errno;
  }
  if (error == 0 && !stopped && temporary.empty()) error = name_unnamed(to.get(), target);
  if (error == 0 && !stopped) error = to.close_checked();
  if (error == 0 && !stopped && !temporary.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
    error = errno;
  if (error != 0 || stopped) {
    to.reset();
    if (!temporary.empty()) ::unlink(temporary.c_str());
    if (stopped) return Status(Refusal::stopped);
    return command_write_refused(error, target);
  }
  sync_folder(folder);
  return {};
}

}  // namespace platform
