// One run at a time on the programs' work folder: an advisory lock on the folder itself, taken at
// the start of a run and held until the process ends. A lock on the folder, not on a file in it,
// so that a run leaves nothing behind there and the board's tools see the folder as before.
#pragma once

#include <filesystem>

namespace platform {

class RunLock {
 public:
  // Tries the lock without waiting. A folder that cannot be opened is not locked: the run then
  // meets the missing folder where it always did.
  explicit RunLock(const std::filesystem::path& folder);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // True when another process holds the folder's lock.
  bool held_by_another() const { return held_by_another_; }

 private:
  int fd_ = -1;
  bool held_by_another_ = false;
};

}  // namespace platform
