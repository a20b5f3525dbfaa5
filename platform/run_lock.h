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

#include "platform/file_service.h"

namespace platform {

class RunLock final : public FolderLock {
 public:
  // Tries the lock without waiting. A folder that cannot be opened is not locked: the run then
  // meets the missing folder where it always did.
  explicit RunLock(const std::filesystem::path& folder);
  ~RunLock() override;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  bool held_by_another() const override { return held_by_another_; }
  const std::string& other_user() const override { return other_user_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  bool held_by_another_ = false;
  std::string other_user_;
};

}  // namespace platform
