// One run at a time on the programs' work folder: a POSIX write lock (fcntl) on a hidden lock
// file in the folder, taken at the start of a run and held until the process ends.
//
// A write lock needs the file open for writing, so only those who may write the folder can take
// it: a user who may only read C:\TEMP cannot hold the board's runs off. The file is made with
// the folder's own write permissions (nobody who cannot write the folder can write it) and
// removed by its holder at the end, so that a run leaves the folder as it found it; its name
// begins with a dot, which DIR does not list. A file left behind by a killed run is taken over.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The lock file's name in the folder.
inline constexpr const char* run_lock_file_name = ".quilldock-run-lock";

class RunLock {
 public:
  // Tries the lock without waiting. A folder that cannot be opened is not locked: the run then
  // meets the missing folder where it always did.
  explicit RunLock(const std::filesystem::path& folder);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // True when another process holds the folder's lock, or the lock file is another user's
  // that this one may not write (its holder then may be running).
  bool held_by_another() const { return held_by_another_; }
  // The holder's user name when it is another user's run, else "".
  const std::string& other_user() const { return other_user_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  bool held_by_another_ = false;
  std::string other_user_;
};

}  // namespace platform
