#include "shell/redirection.h"

#include <utility>

#include "dosfs/dos_names.h"
#include "dosfs/host_file_system.h"
#include "shell/dos_location.h"

namespace shell {

namespace {

platform::FileSystem& files() { return dosfs::host_file_system(); }

}  // namespace

std::optional<Redirection> Redirection::open(const dosfs::Drives& drives, const OutputRedirection& wanted) {
  if (wanted.target.empty()) return std::nullopt;
  auto full = full_dos_path(wanted.target, drives.current_drive(), [&](char letter) {
    return drives.current_directory(letter).value_or(std::string());
  });
  if (!full) return std::nullopt;
  platform::Result<int> file{-1, platform::Status(platform::Refusal::file_not_found)};
  if (wanted.append) {
    file = files().open(*full, platform::Access::write);
    if (file.ok() && !files().seek(file.value, 0, platform::Whence::end).ok()) {
      files().close(file.value);
      return std::nullopt;
    }
  }
  std::string made_file;
  if (!file.ok()) {
    file = files().create(*full);
    if (!wanted.append) made_file = *full;
  }
  if (!file.ok()) return std::nullopt;
  auto swapped = platform::SwappedStdout::onto(file.value);
  if (!swapped) {
    files().close(file.value);
    return std::nullopt;
  }
  return Redirection(file.value, std::move(*swapped), std::move(made_file));
}

Redirection::Redirection(Redirection&& other) noexcept
    : file_(std::exchange(other.file_, -1)),
      swapped_(std::move(other.swapped_)),
      made_file_(std::move(other.made_file_)) {
  // A moved-from optional still holds an object; this empties it, and the -1 above makes the
  // other's finish do nothing.
  other.swapped_.reset();
}

Redirection::~Redirection() { finish(); }

bool Redirection::finish() {
  if (file_ < 0) return true;
  swapped_.reset();
  bool flushed = files().close(file_).ok();
  file_ = -1;
  return flushed;
}

void Redirection::discard_made_file() {
  finish();
  if (!made_file_.empty()) files().remove(made_file_);
  made_file_.clear();
}

}  // namespace shell
