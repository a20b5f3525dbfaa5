#include "shell/redirection.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/file_system.h"
#include "shell/dos_location.h"

namespace shell {

namespace {

platform::FileSystem& files() { return platform::host_file_system(); }

}  // namespace

std::optional<Redirection> Redirection::open(const platform::Drives& drives,
                                             const OutputRedirection& wanted) {
  if (wanted.target.empty()) return std::nullopt;
  auto full = full_dos_path(wanted.target, drives.current_drive(), [&](char letter) {
    return drives.current_directory(letter).value_or(std::string());
  });
  if (!full) return std::nullopt;
  platform::Answer<int> file{-1, platform::Refusal::file_not_found};
  if (wanted.append) {
    file = files().open(*full, platform::Access::write);
    if (file && !files().seek(file.value, 0, platform::Whence::end)) {
      files().close(file.value);
      return std::nullopt;
    }
  }
  if (!file) file = files().create(*full);
  if (!file) return std::nullopt;
  int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || ::dup2(file.value, STDOUT_FILENO) < 0) {
    if (saved >= 0) ::close(saved);
    files().close(file.value);
    return std::nullopt;
  }
  return Redirection(file.value, saved);
}

Redirection::Redirection(Redirection&& other) noexcept
    : file_(other.file_), saved_output_(other.saved_output_) {
  other.file_ = -1;
  other.saved_output_ = -1;
}

Redirection::~Redirection() { finish(); }

bool Redirection::finish() {
  if (file_ < 0) return true;
  if (saved_output_ >= 0) {
    ::dup2(saved_output_, STDOUT_FILENO);
    ::close(saved_output_);
    saved_output_ = -1;
  }
  bool flushed = files().close(file_) == platform::Refusal::none;
  file_ = -1;
  return flushed;
}

}  // namespace shell
