#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/user_names.h"

namespace platform {

namespace {

// The user of the process that holds the lock that `fd` could not take, when it is not this one.
std::string other_user_holding(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_pid > 0) {
    struct stat process {};
    std::string proc = "/proc/" + std::to_string(lock.l_pid);
    if (::stat(proc.c_str(), &process) == 0 && process.st_uid != ::geteuid())
      return user_name(process.st_uid);
  }
  return "";
}

// True when `file` still names the open file `fd` (it was not removed or made anew meanwhile).
bool still_named(int fd, const std::filesystem::path& file) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::lstat(file.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

int try_write_lock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int result;
  do {
    result = ::fcntl(fd, F_SETLK, &lock);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

}  // namespace

RunLock::RunLock(const std::filesystem::path& folder) {
  struct stat folder_status {};
  if (::stat(folder.c_str(), &folder_status) != 0 || !S_ISDIR(folder_status.st_mode)) return;
  file_ = folder / run_lock_file_name;
  // Those who may write the folder may write the file, and nobody else.
  const mode_t mode = S_IRUSR | S_IWUSR | (folder_status.st_mode & (S_IWGRP | S_IWOTH)) |
                      ((folder_status.st_mode & S_IWGRP) ? S_IRGRP : 0) |
                      ((folder_status.st_mode & S_IWOTH) ? S_IROTH : 0);
  // A holder removes the file at its end: a lock taken on a file that is no longer the folder's
  // is no lock, and the next try opens the folder's file anew.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) {
        // Another user's lock file, which this one may not write: its run may be going on.
        struct stat file_status {};
        // A folder that this user may not write at all is no run's: the run meets it as ever.
        held_by_another_ = ::access(folder.c_str(), W_OK) == 0;
        if (held_by_another_ && ::lstat(file_.c_str(), &file_status) == 0 &&
            file_status.st_uid != ::geteuid())
          other_user_ = user_name(file_status.st_uid);
      }
      file_.clear();
      return;
    }
    struct stat made {};
    if (::fstat(fd, &made) == 0 && made.st_uid == ::geteuid()) ::fchmod(fd, mode);
    if (int error = try_write_lock(fd)) {
      if (error == EAGAIN || error == EACCES) {
        held_by_another_ = true;
        other_user_ = other_user_holding(fd);
      }
      ::close(fd);
      file_.clear();
      return;
    }
    if (still_named(fd, file_)) {
      fd_ = fd;
      return;
    }
    ::close(fd);
  }
  file_.clear();
}

RunLock::~RunLock() {
  if (fd_ < 0) return;
  // Removed while still held, so that no other run can take the lock on the old file; only when it
  // is still this lock's file (one removed by hand may have been made anew by another run since).
  if (still_named(fd_, file_)) ::unlink(file_.c_str());
  ::close(fd_);
}

}  // namespace platform
