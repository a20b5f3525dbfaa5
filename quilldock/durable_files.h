// Host file work for the journal and the undo, each step on the disk before it returns: a crash
// after a call never finds it half done.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilldock {

bool write_all(int fd, std::string_view bytes);
bool sync_folder(const std::filesystem::path& folder);

std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Replaces (or creates) the file with exactly these bytes: a temporary file beside it, flushed,
// renamed over it, the folder flushed.
bool replace_file_durably(const std::filesystem::path& path, std::string_view bytes);

// Makes `kept` hold what `original` holds now without a copy where the host allows: a hard link
// (a later COPY replaces the original by a rename, so the link keeps the old content); a copy,
// flushed, when `kept` lies on another file system.
bool keep_file(const std::filesystem::path& original, const std::filesystem::path& kept);

// Renames `from` over `to` and flushes both folders.
bool rename_durably(const std::filesystem::path& from, const std::filesystem::path& to);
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

}  // namespace quilldock
