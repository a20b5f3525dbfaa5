// The interpreter's standard output sent into a DOS file for the length of one command.
#pragma once

#include <optional>
#include <string>

#include "dosfs/drives.h"
#include "platform/std_streams.h"
#include "shell/command_line.h"

namespace shell {

class Redirection {
 public:
  // Opens the file (made anew for ">", appended to for ">>"; a new file gets its DOS spelling)
  // and makes it standard output. Nothing when it cannot be opened.
  static std::optional<Redirection> open(const dosfs::Drives& drives, const OutputRedirection& wanted);

  Redirection(Redirection&& other) noexcept;
  Redirection& operator=(Redirection&&) = delete;
  ~Redirection();

  // Flushes the file to the disk and gives standard output back; false when the host refused
  // the flush (a full disk that took the last bytes only in the cache).
  bool finish();

  // After finish: removes a file that ">" made anew and that could not be written whole (a full
  // disk), so that no cut listing is left to be read as if it were whole. ">>" keeps its file.
  void discard_made_file();

 private:
  Redirection(int file, platform::SwappedStdout swapped, std::string made_file)
      : file_(file), swapped_(std::move(swapped)), made_file_(std::move(made_file)) {}
  int file_ = -1;
  std::optional<platform::SwappedStdout> swapped_;
  std::string made_file_;  // the DOS path of a file that ">" made anew; empty for ">>"
};

}  // namespace shell
