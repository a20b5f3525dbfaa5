// The small host calls that several services share: opening and writing through interruptions,
// asking whether a path is a directory, and making a directory's entries survive a power cut.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// open(2), close-on-exec, retried while a signal interrupts it; -1 with errno set on a refusal.
int open_retrying(const std::filesystem::path& path, int flags, mode_t mode = 0);

// open_retrying that never waits in the open: a FIFO (which would wait for its other end), a
// socket or a block device is refused with EACCES; ordinary files, directories and character
// devices open as ever (blocking again once open, unless O_NONBLOCK is among the flags).
// `status`, when given, gets what fstat(2) told of the open file.
int open_without_waiting(const std::filesystem::path& path, int flags, mode_t mode = 0,
                         struct stat* status = nullptr);
// The same for an ordinary file to read: anything else is refused with EACCES.
int open_file_to_read(const std::filesystem::path& path, int extra_flags = 0, struct stat* status = nullptr);

struct WriteEnd {
  std::size_t written = 0;  // how many bytes went out before any error
  int error = 0;  // 0 once all went, else the host's error number (ENOSPC for a write that took none)
};

// Writes every byte, retrying short writes and interrupted calls. It makes no call but write(2),
// so a signal handler may use it too (the crash report).
WriteEnd write_all(int fd, std::string_view bytes);

// Reads the descriptor to its end in chunks, handing each to `chunk` until it answers false; 0, or
// the host's error number for a failed read.
int read_chunks(int fd, const std::function<bool(std::string_view)>& chunk);

// True for a path that names a directory, following links.
bool is_host_directory(const std::filesystem::path& path);

// Flushes a directory's entries (a new or renamed name in it) to the disk ("" is the working
// directory); false when the host refuses. A caller whose file data is already safe may ignore it.
bool sync_folder(const std::filesystem::path& folder);

}  // namespace platform
