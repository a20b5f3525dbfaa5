// Host file work for the run journal, its undo and the reply record, each step on the disk before
// it returns: a crash after a call never finds it half done.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace platform {

// The file's bytes from `from` on (all of them by default); nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t from = 0);

// Replaces (or creates) the file with exactly these bytes: a temporary file beside it, flushed,
// renamed over it, the folder flushed.
bool replace_file_durably(const std::filesystem::path& path, std::string_view bytes);

// Makes `kept` hold what `original` holds now without a copy where the host allows: a hard link
// (a later COPY replaces the original by a rename, so the link keeps the old content); a copy,
// flushed, when `kept` lies on another file system.
bool keep_file(const std::filesystem::path& original, const std::filesystem::path& kept);

// Renames `from` over `to` and flushes both folders.
bool rename_durably(const std::filesystem::path& from, const std::filesystem::path& to);
// Gives `original` back the content that keep_file kept: by a rename where both lie on one file
// system, else by a copy beside `original` renamed over it (the kept file then stays).
bool put_back_kept_file(const std::filesystem::path& kept, const std::filesystem::path& original);
bool remove_durably(const std::filesystem::path& path);
// Cuts a file to `length` bytes and appends `tail`, flushed.
bool cut_file(const std::filesystem::path& path, std::uint64_t length, std::string_view tail);

struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
// What an ordinary file is now (links followed), or nothing for a missing or other entry.
std::optional<FileStamp> stamp_of(const std::filesystem::path& path);
// The same from what stat(2) told of it.
std::optional<FileStamp> stamp_from(const struct stat& status);

// True when the path names the ordinary file that standard input reads.
bool is_standard_input(const std::filesystem::path& path);
// True when both paths name one entry (links followed, by device and inode): a link or a second
// name of a file is that file.
bool is_same_entry(const std::filesystem::path& a, const std::filesystem::path& b);

// A file written one piece at a time, each piece on the disk before append returns, so that a
// crash or kill keeps every piece whose append returned.
class FlushedAppendFile {
 public:
  enum class Start { keep, empty };
  // Opens (creating it, and flushing the folder's new entry) for appending after what it holds,
  // or emptied first; 0 or the host's error number.
  int open(const std::filesystem::path& path, Start start, mode_t permissions);
  bool is_open() const { return static_cast<bool>(fd_); }
  // When an appended piece reaches the disk: before append returns, or with the next piece
  // appended `now` (whose flush takes every earlier byte of the file along), so that only a crash
  // of the system in between can lose it, never a kill.
  enum class Flush { now, with_next };
  // 0 or the host's error number; after an error the file is closed. A pipe or a terminal has
  // nothing to flush to a disk: its bytes count as written.
  int append(std::string_view bytes, Flush flush = Flush::now);

 private:
  UniqueFd fd_;
};

}  // namespace platform
