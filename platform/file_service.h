// The one door to the host's files by host path: for the run journal, its undo, the history and
// the reply record, for the interpreter's own looks at the host, and under the DOS naming rules
// and file services (dosfs/). A call that changes a file has it on the disk before it returns, so
// that a crash after a call never finds it half done (the DOS file services' open files flush at
// close, as DOS did). The host's is host_file_service(); a test puts in
// testing/memory_file_service.h. A refusal's message is the host's words alone ("Permission
// denied"): the caller names the file; the DOS file services' calls name it themselves.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

// What an ordinary file is now, to tell later whether it is still that file with that content.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

struct HostEntry {
  enum class Kind { file, directory, link, device, other };  // device: a character device
  Kind kind = Kind::other;
  FileStamp stamp;  // size and times for a file; device and inode for every kind
  // Whose it is (the user the program runs as, or another, by number: user_names.h names it),
  // and its permission bits (07777).
  bool own = true;
  unsigned owner_id = 0;
  unsigned permissions = 0;

  bool others_may_write() const { return (permissions & 022) != 0; }
  bool executable() const { return (permissions & 0111) != 0; }

  bool is_file() const { return kind == Kind::file; }
  // Both are one entry (by device and inode): a link or a second name of a file is that file.
  bool same_entry(const HostEntry& other) const {
    return stamp.device == other.stamp.device && stamp.inode == other.stamp.inode;
  }
};

// What the host could tell of something asked: found, nothing there, or it could not tell (a
// folder that may not be searched).
enum class Known { found, none, unknown };

// What a stat or lstat answer tells: nothing there only when the host said so.
template <class T>
Known known_of(const Result<T>& answer) {
  if (answer.ok()) return Known::found;
  return answer.status.refusal() == Refusal::file_not_found ? Known::none : Known::unknown;
}

// A folder as it was stated: its identity and its modification time. A cached answer about a
// folder is still true while the folder's stamp is the same.
struct FolderStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  timespec modified{};
  bool operator==(const FolderStamp& other) const {
    return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

// A time in nanoseconds as seconds and nanoseconds, the nanoseconds never negative.
inline timespec timespec_of(std::int64_t ns) {
  std::int64_t seconds = ns / 1000000000 - (ns % 1000000000 < 0 ? 1 : 0);
  return {static_cast<std::time_t>(seconds), static_cast<long>(ns - seconds * 1000000000)};
}

// A folder's entry in a listing; a link to a directory counts as one.
struct FolderEntry {
  std::string name;
  bool directory = false;
};

// A file written one piece at a time, each piece on the disk before append returns (or, `with_next`,
// along with the next piece appended `now`, whose flush takes every earlier byte of the file), so
// that a kill keeps every piece whose append returned. After a refusal the file is closed.
class AppendFile {
 public:
  enum class Flush { now, with_next };
  virtual ~AppendFile() = default;
  virtual Status append(std::string_view bytes, Flush flush = Flush::now) = 0;
};

// An ordinary file opened to be read at any offset (leveldb's RandomAccessFile): it stays the file
// that was opened, whole, when another is renamed over its name meanwhile.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // What the file was when it was opened.
  virtual const FileStamp& stamp() const = 0;
  // `count` bytes from `offset`, fewer at the end of the file as it was opened.
  virtual Result<std::string> read_at(std::uint64_t offset, std::size_t count) const = 0;
};

enum class Access { read, write, read_write };
enum class Whence { start, current, end };

// A file opened for the DOS file services (dosfs/host_file_system.h), read and written at its
// position. A refusal's message names the file ("/srv/c/UPLOADS/A.TXT: Permission denied"). The
// host's is opened close-on-exec, so that started programs do not inherit it, and a file opened
// for writing is marked in use, so that COPY in another process refuses to replace it under the
// program. Dropped without close, it is closed unflushed.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  virtual Result<std::size_t> read(void* buffer, std::size_t count) = 0;
  virtual Result<std::size_t> write(const void* buffer, std::size_t count) = 0;
  // Ends the file at the position (DOS's write of zero bytes); a device has no end to move.
  virtual Status truncate_here() = 0;
  virtual Result<std::int64_t> seek(std::int64_t offset, Whence whence) = 0;
  virtual Result<std::int64_t> size() = 0;
  // Flushes a written file to the disk first, and a new entry's folder after.
  virtual Status close() = 0;
  // The host's descriptor of the file, which the DOS file services hand out as its handle (the
  // interpreter sends a command's output into it); -1 for a file that is not the host's.
  virtual int host_descriptor() const { return -1; }
};

// An exclusive lock on a lock file, held until the object goes.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// The run lock's file in a folder; its name begins with a dot, which DIR does not list.
inline constexpr const char* run_lock_file_name = ".quilldock-run-lock";

// One run at a time on a folder (run_lock.h). A lock not taken because the folder cannot be
// opened holds nothing off: the run meets the folder where it always did.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
  // True when another process holds the folder, or its lock file is another user's that this one
  // may not write; with the holder's user name when it is another user's run, else "".
  virtual bool held_by_another() const = 0;
  virtual const std::string& other_user() const = 0;
};

class FileService {
 public:
  enum class Start { keep, empty };

  virtual ~FileService() = default;

  // What the path names, links followed (stat) or not (lstat); file_not_found or path_not_found
  // when nothing is there.
  virtual Result<HostEntry> stat(const std::filesystem::path& path) = 0;
  virtual Result<HostEntry> lstat(const std::filesystem::path& path) = 0;
  // True when the path names the ordinary file that standard input reads.
  virtual bool is_standard_input(const std::filesystem::path& path) = 0;
  // The names in a folder (without "." and ".."), in no order.
  virtual Result<std::vector<std::string>> list_folder(const std::filesystem::path& folder) = 0;
  // Hands `take` the folder's entries ("." and ".." left out) in the host's order, one at a time
  // (an area of thousands of names is never held whole), until `take` answers false; refused
  // when the folder cannot be read.
  virtual Status list_entries(const std::filesystem::path& folder,
                              const std::function<bool(const FolderEntry&)>& take) = 0;
  // The time now, as the host stamps changes: a folder's stamp is trusted once it is old enough.
  virtual timespec now() = 0;

  // The file's bytes from `from` on, at most `count` of them.
  virtual Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t from = 0,
                                        std::uint64_t count = UINT64_MAX) = 0;
  // An ordinary file's first `limit` bytes, chunk by chunk until `chunk` answers false, opened
  // without waiting (a FIFO is refused, never hung on); the bytes handed over. `Links::refuse`
  // opens no symbolic link: a path checked before is not swapped for a link since.
  enum class Links { follow, refuse };
  virtual Result<std::uint64_t> read_chunks(const std::filesystem::path& path, std::uint64_t limit,
                                            const std::function<bool(std::string_view)>& chunk,
                                            Links links = Links::follow) = 0;
  // An ordinary file opened to be read by offset; a symbolic link, and anything but an ordinary
  // file, is refused (never waited on).
  virtual Result<std::unique_ptr<ReadableFile>> open_to_read(const std::filesystem::path& path) = 0;
  // An existing entry opened for the DOS file services, never waited on (a FIFO is refused).
  virtual Result<std::unique_ptr<OpenFile>> open_file(const std::filesystem::path& path, Access access) = 0;
  // The size that open_file to read and size would find, with the file closed again (and never
  // readied for reading).
  virtual Result<std::int64_t> open_file_size(const std::filesystem::path& path) = 0;
  // Empty, open for writing; `new_entry` when the name is new in its folder, whose entries are then
  // flushed at close.
  virtual Result<std::unique_ptr<OpenFile>> create_file(const std::filesystem::path& path,
                                                        bool new_entry) = 0;
  // Deletes an entry as DOS's delete does: its folder is not flushed, and a refusal names the file.
  virtual Status delete_file(const std::filesystem::path& path) = 0;
  // The bytes free for this user on the file system that holds the path.
  virtual Result<std::uint64_t> free_space(const std::filesystem::path& path) = 0;
  // Opens (creating it with these permissions, its folder's new entry flushed) for appending
  // after what it holds, or emptied first.
  virtual Result<std::unique_ptr<AppendFile>> open_append(const std::filesystem::path& path, Start start,
                                                          unsigned permissions) = 0;

  // Replaces (or creates) the file with exactly these bytes: a temporary file beside it, flushed,
  // renamed over it, the folder flushed.
  virtual Status replace_file(const std::filesystem::path& path, std::string_view bytes) = 0;
  // Writes a new file `temporary` (made for this user alone; what a killed writer left there is
  // written over, a symbolic link there refused) with the pieces that `write` hands to its sink,
  // flushes its data and renames it over `path`. The folder is not flushed: for a file kept under
  // a lock, where a crash that loses the rename leaves the last whole file. A refusal on the way,
  // or `write` answering false, removes `temporary` and leaves `path` as it was.
  using PieceSink = std::function<bool(std::string_view)>;
  virtual Status write_then_rename(const std::filesystem::path& temporary, const std::filesystem::path& path,
                                   const std::function<bool(const PieceSink&)>& write) = 0;
  // Makes `kept` hold what `original` holds now without a copy where the host allows: a hard link
  // (a later COPY replaces the original by a rename, so the link keeps the old content); a copy
  // with the original's mode, owner and times, flushed, when `kept` lies on another file system.
  virtual Status keep_file(const std::filesystem::path& original, const std::filesystem::path& kept) = 0;
  // Gives `original` back the content that keep_file kept: by a rename where both lie on one file
  // system, else by a copy beside `original` renamed over it (the kept file then stays).
  virtual Status put_back_file(const std::filesystem::path& kept, const std::filesystem::path& original) = 0;
  // Renames `from` over `to` and flushes both folders.
  virtual Status rename_file(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Removes a file (one already gone is no refusal) and flushes its folder.
  virtual Status remove_file(const std::filesystem::path& path) = 0;
  // Cuts a file to `length` bytes and appends `tail`, flushed.
  virtual Status cut_file(const std::filesystem::path& path, std::uint64_t length, std::string_view tail) = 0;

  // Makes the folder, for this user alone, where it is missing (its parents as the host makes them).
  virtual Status make_own_folder(const std::filesystem::path& path) = 0;
  // Makes the folder and its parents where they are missing, as the host makes them (a folder
  // that others may share, such as a drive's C:\TEMP).
  virtual Status make_folder_and_parents(const std::filesystem::path& path) = 0;
  // Makes a new folder for this user alone and flushes its parent; false (done) when one of the
  // name is there already.
  virtual Result<bool> make_new_folder(const std::filesystem::path& path) = 0;
  // Removes a folder with all it holds.
  virtual Status remove_tree(const std::filesystem::path& path) = 0;

  // The absolute path with every link followed as far as it exists, the rest as written.
  virtual Result<std::filesystem::path> resolved_path(const std::filesystem::path& path) = 0;
  // The folder that relative host paths start from.
  virtual Result<std::filesystem::path> working_directory() = 0;

  // Tries the folder's run lock without waiting; held until the lock object goes.
  virtual std::unique_ptr<FolderLock> lock_folder(const std::filesystem::path& folder) = 0;
  // Waits for the exclusive lock of a lock file, which processes that share a file take in turn
  // (made for this user alone where it is missing; a symbolic link is refused).
  virtual Result<std::unique_ptr<FileLock>> lock_file(const std::filesystem::path& path) = 0;
};

// The host's own.
FileService& host_file_service();

// The stamp of an ordinary file (links followed), or nothing for a missing or other entry.
inline std::optional<FileStamp> stamp_of(FileService& files, const std::filesystem::path& path) {
  Result<HostEntry> entry = files.stat(path);
  if (!entry.ok() || !entry.value.is_file()) return std::nullopt;
  return entry.value.stamp;
}

// The stamp of a stated folder.
inline FolderStamp folder_stamp(const HostEntry& folder) {
  return {folder.stamp.device, folder.stamp.inode, timespec_of(folder.stamp.modified_ns)};
}

// True for a path that names a folder, links followed.
inline bool is_folder(FileService& files, const std::filesystem::path& path) {
  Result<HostEntry> entry = files.stat(path);
  return entry.ok() && entry.value.kind == HostEntry::Kind::directory;
}

// True for a path that names an ordinary file, links followed.
inline bool is_file(FileService& files, const std::filesystem::path& path) {
  Result<HostEntry> entry = files.stat(path);
  return entry.ok() && entry.value.is_file();
}

// True when both paths name one entry, links followed.
inline bool is_same_entry(FileService& files, const std::filesystem::path& a,
                          const std::filesystem::path& b) {
  Result<HostEntry> first = files.stat(a);
  if (!first.ok()) return false;
  Result<HostEntry> second = files.stat(b);
  return second.ok() && first.value.same_entry(second.value);
}

}  // namespace platform
