// A FileService in memory: host paths to files and folders, hard links as names that share one
// file, permissions, run locks that another process holds, and the locks of lock files. A folder
// gets a new time with each entry added to it or taken from it, as a host's does, and its size
// grows with its entries; the clock stands long after every change unless a test sets it, so that
// what a folder held when stated is trusted. It counts the entries it states, for a test of how many looks a
// lookup takes. A test may arrange faults: a call on a path refused, a disk with little room, reads
// that hand out less than asked; and it counts the files opened and closed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_service.h"

namespace test_support {

class MemoryFileService final : public platform::FileService {
 public:
  using Status = platform::Status;
  using Refusal = platform::Refusal;
  using path = std::filesystem::path;

  struct Node {
    bool folder = false;
    std::string bytes;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;
    unsigned permissions = 0644;
  };
  std::map<path, std::shared_ptr<Node>> entries;
  std::set<path> held_folders;          // folders whose run lock another process holds
  std::set<path> locked_files;          // lock files whose lock_file lock is held now
  int states = 0;                       // stat and lstat calls since a test last set it
  int folder_reads = 0;                 // folders listed with their kinds (list_entries)
  timespec time_now{2'000'000'000, 0};  // what now() answers: by default long after every change
  path working = "/";                   // what working_directory() answers

  // The calls a test may have refused for a path: open is every open of the file, open_read_write
  // only one for reading and writing; read, write and close are those of a file opened from it;
  // list is a folder's listing with its kinds.
  enum class Call { open, open_read_write, create, read, write, close, delete_file, list };
  std::map<std::pair<Call, path>, Refusal> refusals;
  void refuse(Call call, const path& file, Refusal refusal) { refusals[{call, normal(file)}] = refusal; }
  std::uint64_t room = UINT64_MAX;       // bytes the disk can still take; a write takes what fits
  std::size_t most_per_read = SIZE_MAX;  // as a pipe, a read may hand out less than asked
  int closes = 0;                        // closes of the files that open_file and create_file opened
  int open_now = 0;                      // those files not yet closed or dropped

  MemoryFileService() { entries["/"] = std::make_shared<Node>(Node{true, {}, next_inode_++, 0, 0755}); }

  // Puts a file (and its folders) in place, as the host had it before the program ran.
  void put(const path& file, std::string bytes) {
    make_folders(file.parent_path());
    auto& node = entries[normal(file)];
    if (!node) {
      node = std::make_shared<Node>(Node{false, {}, next_inode_++, 0, 0644});
      changed_folder_of(file);
    }
    node->bytes = std::move(bytes);
    node->modified_ns = ++clock_;
  }
  void make_folders(const path& folder) {
    path at = "/";
    for (const path& part : normal(folder).relative_path()) {
      at /= part;
      auto& node = entries[at];
      if (!node) {
        node = std::make_shared<Node>(Node{true, {}, next_inode_++, 0, 0755});
        changed_folder_of(at);
      }
    }
  }
  bool has(const path& file) const { return entries.count(normal(file)) > 0; }
  // Every entry below a folder by its path from there ('/' between names): a file's bytes, a
  // folder's "(folder)"; to compare a run's files byte for byte.
  std::map<std::string, std::string> tree_below(const path& folder) const {
    std::map<std::string, std::string> tree;
    const path top = normal(folder);
    for (auto it = entries.upper_bound(top); it != entries.end() && is_below(it->first, top); ++it)
      tree[it->first.lexically_relative(top).generic_string()] =
          it->second->folder ? "(folder)" : it->second->bytes;
    return tree;
  }
  // The entry there, for a test to change its permissions.
  Node& at(const path& file) { return *entries.at(normal(file)); }
  // The file's bytes; "" for none.
  std::string bytes_of(const path& file) const {
    auto found = entries.find(normal(file));
    return found == entries.end() ? std::string() : found->second->bytes;
  }

  platform::Result<platform::HostEntry> stat(const path& file) override {
    ++states;
    return entry_of(file);
  }
  platform::Result<platform::HostEntry> lstat(const path& file) override {
    ++states;
    return entry_of(file);
  }
  // Standard input reads no file of the memory.
  bool is_standard_input(const path&) override { return false; }
  platform::Result<std::vector<std::string>> list_folder(const path& folder) override {
    auto node = find(folder);
    if (!node || !node->folder) return {{}, missing(folder)};
    std::vector<std::string> names;
    const path at = normal(folder);
    for (const auto& [name, entry] : entries)
      if (name != at && name.parent_path() == at) names.push_back(name.filename().string());
    return {std::move(names), {}};
  }
  Status list_entries(const path& folder,
                      const std::function<bool(const platform::FolderEntry&)>& take) override {
    ++folder_reads;
    if (Status refused = refused_for(Call::list, folder); !refused.ok()) return refused;
    auto node = find(folder);
    if (!node || !node->folder) return missing(folder);
    const path at = normal(folder);
    for (auto it = entries.upper_bound(at); it != entries.end() && is_below(it->first, at); ++it)
      if (it->first.parent_path() == at && !take({it->first.filename().string(), it->second->folder})) break;
    return {};
  }
  timespec now() override { return time_now; }

  platform::Result<std::string> read_file(const path& file, std::uint64_t from,
                                          std::uint64_t count) override {
    auto node = find(file);
    if (!node) return {{}, missing(file)};
    if (node->folder) return {{}, Status(Refusal::access_denied, "Is a directory")};
    if (from >= node->bytes.size()) return {{}, {}};
    return {node->bytes.substr(from,
                               static_cast<std::size_t>(std::min<std::uint64_t>(count, node->bytes.size()))),
            {}};
  }
  // Memory holds no links: `links` changes nothing.
  platform::Result<std::uint64_t> read_chunks(const path& file, std::uint64_t limit,
                                              const std::function<bool(std::string_view)>& chunk,
                                              Links) override {
    auto node = find(file);
    if (!node) return {0, missing(file)};
    if (node->folder) return {0, Status(Refusal::access_denied, "Permission denied")};
    std::string_view bytes = node->bytes;
    bytes = bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size())));
    if (!bytes.empty()) chunk(bytes);
    return {bytes.size(), {}};
  }
  // Memory holds no links: only a folder is refused.
  platform::Result<std::unique_ptr<platform::ReadableFile>> open_to_read(const path& file) override {
    auto node = find(file);
    if (!node) return {nullptr, missing(file)};
    if (node->folder) return {nullptr, Status(Refusal::access_denied, "Permission denied")};
    return {std::make_unique<Readable>(node, entry_of(file).value.stamp), {}};
  }
  // The DOS file services' files. Memory holds no FIFOs: nothing is refused but a folder.
  platform::Result<std::unique_ptr<platform::OpenFile>> open_file(const path& file,
                                                                  platform::Access access) override {
    if (Status refused = refused_for(Call::open, file); !refused.ok()) return {nullptr, refused};
    if (access == platform::Access::read_write)
      if (Status refused = refused_for(Call::open_read_write, file); !refused.ok()) return {nullptr, refused};
    auto node = find(file);
    if (!node) return {nullptr, missing(file)};
    if (node->folder) return {nullptr, Status(Refusal::access_denied, file.string() + ": Is a directory")};
    return {std::make_unique<Opened>(*this, node, normal(file)), {}};
  }
  platform::Result<std::int64_t> open_file_size(const path& file) override {
    auto opened = open_file(file, platform::Access::read);
    if (!opened.ok()) return {0, opened.status};
    return opened.value->size();
  }
  platform::Result<std::unique_ptr<platform::OpenFile>> create_file(const path& file, bool) override {
    if (Status refused = refused_for(Call::create, file); !refused.ok()) return {nullptr, refused};
    if (!parent_is_folder(file))
      return {nullptr, Status(Refusal::path_not_found, file.string() + ": No such file or directory")};
    if (auto node = find(file); node && node->folder)
      return {nullptr, Status(Refusal::access_denied, file.string() + ": Is a directory")};
    put(file, "");
    return {std::make_unique<Opened>(*this, find(file), normal(file)), {}};
  }
  Status delete_file(const path& file) override {
    if (Status refused = refused_for(Call::delete_file, file); !refused.ok()) return refused;
    auto node = find(file);
    if (!node) return missing(file);
    if (node->folder) return Status(Refusal::access_denied, file.string() + ": Is a directory");
    entries.erase(normal(file));
    changed_folder_of(file);
    return {};
  }
  // Room enough for anything a test writes.
  platform::Result<std::uint64_t> free_space(const path&) override { return {std::uint64_t{1} << 30, {}}; }
  platform::Result<std::unique_ptr<platform::AppendFile>> open_append(const path& file, Start start,
                                                                      unsigned) override {
    if (!parent_is_folder(file)) return {nullptr, missing(file)};
    auto node = find(file);
    if (!node || start == Start::empty) {
      put(file, "");
    }
    return {std::make_unique<Appending>(*this, normal(file)), {}};
  }

  Status replace_file(const path& file, std::string_view bytes) override {
    if (!parent_is_folder(file)) return missing(file);
    // A new file under the name: a link to the old one keeps the old content.
    entries.erase(normal(file));
    put(file, std::string(bytes));
    return {};
  }
  Status write_then_rename(const path& temporary, const path& file,
                           const std::function<bool(const PieceSink&)>& write) override {
    if (!parent_is_folder(temporary)) return missing(temporary);
    entries.erase(normal(temporary));
    put(temporary, "");
    at(temporary).permissions = 0600;
    auto node = find(temporary);
    if (!write([&](std::string_view piece) {
          node->bytes += piece;
          return true;
        })) {
      entries.erase(normal(temporary));
      return Status(Refusal::other, "Invalid argument");
    }
    return rename_file(temporary, file);
  }
  Status keep_file(const path& original, const path& kept) override {
    auto node = find(original);
    if (!node) return missing(original);
    if (!parent_is_folder(kept) || find(kept)) return Status(Refusal::access_denied, "File exists");
    entries[normal(kept)] = node;
    changed_folder_of(kept);
    return {};
  }
  Status put_back_file(const path& kept, const path& original) override {
    return rename_file(kept, original);
  }
  Status rename_file(const path& from, const path& to) override {
    auto node = find(from);
    if (!node) return missing(from);
    if (!parent_is_folder(to)) return missing(to);
    entries.erase(normal(from));
    entries[normal(to)] = node;
    changed_folder_of(from);
    changed_folder_of(to);
    return {};
  }
  Status remove_file(const path& file) override {
    if (!find(file)) return {};
    entries.erase(normal(file));
    changed_folder_of(file);
    return {};
  }
  Status cut_file(const path& file, std::uint64_t length, std::string_view tail) override {
    auto node = find(file);
    if (!node) return missing(file);
    node->bytes.resize(static_cast<std::size_t>(length));
    node->bytes += tail;
    node->modified_ns = ++clock_;
    return {};
  }

  Status make_own_folder(const path& folder) override {
    if (auto node = find(folder))
      return node->folder ? Status() : Status(Refusal::access_denied, "File exists");
    make_folders(folder);
    return {};
  }
  Status make_folder_and_parents(const path& folder) override {
    if (auto node = find(folder); node && !node->folder) return Status(Refusal::access_denied, "File exists");
    make_folders(folder);
    return {};
  }
  platform::Result<bool> make_new_folder(const path& folder) override {
    if (find(folder)) return {false, {}};
    if (!parent_is_folder(folder)) return {false, missing(folder)};
    make_folders(folder);
    return {true, {}};
  }
  Status remove_tree(const path& folder) override {
    const path at = normal(folder);
    for (auto it = entries.begin(); it != entries.end();) {
      const std::string name = it->first.string();
      if (it->first == at || name.starts_with(at.string() + "/"))
        it = entries.erase(it);
      else
        ++it;
    }
    changed_folder_of(at);
    return {};
  }

  // Memory holds no links, and relative paths start at its root: a path is resolved by its normal
  // form alone.
  platform::Result<path> resolved_path(const path& file) override { return {normal(file)}; }
  platform::Result<path> working_directory() override { return {working}; }

  std::unique_ptr<platform::FolderLock> lock_folder(const path& folder) override {
    return std::make_unique<Lock>(held_folders.count(normal(folder)) > 0);
  }
  // A lock held already is refused: one thread cannot wait for itself.
  platform::Result<std::unique_ptr<platform::FileLock>> lock_file(const path& file) override {
    if (!parent_is_folder(file)) return {nullptr, missing(file)};
    if (auto node = find(file); node && node->folder)
      return {nullptr, Status(Refusal::access_denied, "Is a directory")};
    if (!locked_files.insert(normal(file)).second)
      return {nullptr, Status(Refusal::sharing_violation, "Resource deadlock avoided")};
    if (!find(file)) {
      put(file, "");
      at(file).permissions = 0600;
    }
    return {std::make_unique<HeldFile>(*this, normal(file)), {}};
  }

 private:
  class Appending final : public platform::AppendFile {
   public:
    Appending(MemoryFileService& files, path file) : files_(files), file_(std::move(file)) {}
    Status append(std::string_view bytes, Flush) override {
      auto node = files_.find(file_);
      if (!node) return Status(Refusal::file_not_found, "No such file or directory");
      node->bytes += bytes;
      node->modified_ns = ++files_.clock_;
      return {};
    }

   private:
    MemoryFileService& files_;
    path file_;
  };
  // Read and written at its position; the file stays the one opened when another name is put
  // over it.
  class Opened final : public platform::OpenFile {
   public:
    Opened(MemoryFileService& files, std::shared_ptr<Node> node, path file)
        : files_(files), node_(std::move(node)), file_(std::move(file)) {
      ++files_.open_now;
    }
    ~Opened() override { --files_.open_now; }
    platform::Result<std::size_t> read(void* buffer, std::size_t count) override {
      if (Status refused = files_.refused_for(Call::read, file_); !refused.ok()) return {0, refused};
      std::string& bytes = node_->bytes;
      std::size_t got =
          position_ < bytes.size() ? std::min({count, bytes.size() - position_, files_.most_per_read}) : 0;
      bytes.copy(static_cast<char*>(buffer), got, position_);
      position_ += got;
      return {got, {}};
    }
    platform::Result<std::size_t> write(const void* buffer, std::size_t count) override {
      if (Status refused = files_.refused_for(Call::write, file_); !refused.ok()) return {0, refused};
      count = static_cast<std::size_t>(std::min<std::uint64_t>(count, files_.room));
      files_.room -= count;
      std::string& bytes = node_->bytes;
      if (bytes.size() < position_ + count) bytes.resize(position_ + count);
      bytes.replace(position_, count, static_cast<const char*>(buffer), count);
      position_ += count;
      node_->modified_ns = ++files_.clock_;
      return {count, {}};
    }
    Status truncate_here() override {
      node_->bytes.resize(position_);
      node_->modified_ns = ++files_.clock_;
      return {};
    }
    platform::Result<std::int64_t> seek(std::int64_t offset, platform::Whence whence) override {
      const std::int64_t base = whence == platform::Whence::start ? 0
                                : whence == platform::Whence::current
                                    ? static_cast<std::int64_t>(position_)
                                    : static_cast<std::int64_t>(node_->bytes.size());
      if (base + offset < 0) return {0, Status(Refusal::other, "Invalid argument")};
      position_ = static_cast<std::size_t>(base + offset);
      return {base + offset, {}};
    }
    platform::Result<std::int64_t> size() override {
      return {static_cast<std::int64_t>(node_->bytes.size()), {}};
    }
    Status close() override {
      ++files_.closes;
      return files_.refused_for(Call::close, file_);
    }

   private:
    MemoryFileService& files_;
    std::shared_ptr<Node> node_;
    path file_;
    std::size_t position_ = 0;
  };
  class Readable final : public platform::ReadableFile {
   public:
    Readable(std::shared_ptr<Node> node, const platform::FileStamp& stamp)
        : node_(std::move(node)), stamp_(stamp) {}
    const platform::FileStamp& stamp() const override { return stamp_; }
    platform::Result<std::string> read_at(std::uint64_t offset, std::size_t count) const override {
      const std::uint64_t size = std::min<std::uint64_t>(stamp_.size, node_->bytes.size());
      if (offset >= size) return {{}, {}};
      return {node_->bytes.substr(static_cast<std::size_t>(offset),
                                  static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset))),
              {}};
    }

   private:
    std::shared_ptr<Node> node_;  // the file opened, whatever is renamed over its name since
    platform::FileStamp stamp_;
  };
  class HeldFile final : public platform::FileLock {
   public:
    HeldFile(MemoryFileService& files, path file) : files_(files), file_(std::move(file)) {}
    ~HeldFile() override { files_.locked_files.erase(file_); }

   private:
    MemoryFileService& files_;
    path file_;
  };
  class Lock final : public platform::FolderLock {
   public:
    explicit Lock(bool held) : held_(held) {}
    bool held_by_another() const override { return held_; }
    const std::string& other_user() const override { return nobody_; }

   private:
    bool held_;
    std::string nobody_;
  };

  static path normal(const path& file) {
    path at = file.lexically_normal();
    if (at.is_relative()) at = "/" / at;
    std::string text = at.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
  }
  Status refused_for(Call call, const path& file) const {
    auto found = refusals.find({call, normal(file)});
    return found == refusals.end() ? Status() : Status(found->second);
  }
  std::shared_ptr<Node> find(const path& file) const {
    auto found = entries.find(normal(file));
    return found == entries.end() ? nullptr : found->second;
  }
  bool parent_is_folder(const path& file) const {
    auto parent = find(normal(file).parent_path());
    return parent && parent->folder;
  }
  // As the host says it of a name that is not there, whether or not its folder is.
  static Status missing(const path&) { return Status(Refusal::file_not_found, "No such file or directory"); }
  static bool is_below(const path& entry, const path& folder) {
    const std::string& name = entry.native();
    const std::string& above = folder.native();
    return name.size() > above.size() && name.starts_with(above) &&
           (above == "/" || name[above.size()] == '/');
  }
  void changed_folder_of(const path& entry) {
    if (auto folder = find(normal(entry).parent_path()); folder && normal(entry) != "/")
      folder->modified_ns = ++clock_;
  }
  platform::Result<platform::HostEntry> entry_of(const path& file) const {
    auto node = find(file);
    if (!node) return {{}, missing(file)};
    platform::HostEntry entry;
    entry.kind = node->folder ? platform::HostEntry::Kind::directory : platform::HostEntry::Kind::file;
    std::uint64_t size = node->bytes.size();
    if (node->folder) {
      const path at = normal(file);
      for (auto it = entries.upper_bound(at); it != entries.end() && is_below(it->first, at); ++it)
        if (it->first.parent_path() == at) size += 32;
    }
    entry.stamp = {size, node->modified_ns, device_, node->inode};
    entry.permissions = node->permissions;
    return {entry, {}};
  }
  // Each memory is a file system of its own: what a cache learnt of another's folders is never
  // taken for this one's.
  inline static std::uint64_t devices_made_ = 0;
  std::uint64_t device_ = ++devices_made_;
  std::uint64_t next_inode_ = 1;
  std::int64_t clock_ = 0;
};

}  // namespace test_support
