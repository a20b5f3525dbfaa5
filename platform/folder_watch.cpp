#include "platform/folder_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// The short names of one folder, counted in slots of four bits: each name in upper case counts in
// three slots picked by its hash, so a name with a slot at 0 is spelt so by no entry in any case
// (a counting Bloom filter). A slot never counts past 15 and never counts down from there, so
// that it can only say too much, never too little.
struct WatchedFolder {
  int watch = -1;  // the inotify watch descriptor
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<std::uint8_t> slots;  // two slots a byte; a power of two of bytes
  std::size_t counted = 0;
  bool stale = false;  // the counts can no longer be trusted: count the folder anew
};

constexpr unsigned saturated = 15;
constexpr int slots_per_name_counted = 3;
// Slots per counted name when a folder is counted, and the fewest before it is counted anew in
// more: at 6 to 12 slots a name, 1 to 6 in 100 names that are not there still read `maybe`. At
// half a byte a slot, a folder of 30,000 names takes 180 KB.
constexpr std::size_t slots_per_name = 12;
constexpr std::size_t fewest_slots_per_name = 6;
constexpr std::size_t least_bytes = 512;
constexpr std::size_t most_watched_folders = 4;
constexpr std::size_t folders_remembered_as_asked = 8;

struct Watches {
  bool on = false;
  bool unavailable = false;  // the host gives this process no notices
  UniqueFd notices;
  std::vector<WatchedFolder> folders;  // the most recently asked about last
  std::vector<std::pair<dev_t, ino_t>> asked_once;
};

Watches& watches() {
  static Watches state;
  return state;
}

std::uint64_t hash_of(std::string_view host_name) {
  // Mixed further (splitmix64's finish), so that the slots' bits are independent.
  std::uint64_t hash = std::hash<std::string>{}(upper_ascii(host_name));
  hash = (hash ^ (hash >> 30)) * 0xbf58476d1ce4e5b9u;
  hash = (hash ^ (hash >> 27)) * 0x94d049bb133111ebu;
  return hash ^ (hash >> 31);
}

// Calls `visit(byte, shift)` for each slot of a name's hash: 32-bit hashes made from its two
// halves, each scaled to the number of slots.
template <typename Visit>
void for_each_slot(std::uint64_t hash, std::size_t bytes, Visit visit) {
  const std::uint64_t slots = 2 * bytes;
  const auto first = static_cast<std::uint32_t>(hash);
  const auto step = static_cast<std::uint32_t>(hash >> 32) | 1u;
  for (std::uint32_t i = 0; i < slots_per_name_counted; ++i) {
    const std::uint32_t mixed = first + i * step;
    const std::uint64_t slot = (std::uint64_t{mixed} * slots) >> 32;
    visit(static_cast<std::size_t>(slot / 2), static_cast<unsigned>(slot % 2) * 4);
  }
}

unsigned slot_count(std::uint8_t byte, unsigned shift) { return (byte >> shift) & 0xfu; }

void count_up(WatchedFolder& folder, std::uint64_t hash) {
  for_each_slot(hash, folder.slots.size(), [&](std::size_t byte, unsigned shift) {
    if (slot_count(folder.slots[byte], shift) < saturated) folder.slots[byte] += std::uint8_t(1u << shift);
  });
  if (++folder.counted * fewest_slots_per_name > 2 * folder.slots.size()) folder.stale = true;
}

void count_down(WatchedFolder& folder, std::uint64_t hash) {
  bool counted = true;
  for_each_slot(hash, folder.slots.size(), [&](std::size_t byte, unsigned shift) {
    if (slot_count(folder.slots[byte], shift) == 0) counted = false;
  });
  // A name that was never counted: the counts are not the folder's.
  if (!counted) {
    folder.stale = true;
    return;
  }
  for_each_slot(hash, folder.slots.size(), [&](std::size_t byte, unsigned shift) {
    if (slot_count(folder.slots[byte], shift) < saturated) folder.slots[byte] -= std::uint8_t(1u << shift);
  });
}

bool may_be_counted(const WatchedFolder& folder, std::uint64_t hash) {
  bool all_set = true;
  for_each_slot(hash, folder.slots.size(), [&](std::size_t byte, unsigned shift) {
    if (slot_count(folder.slots[byte], shift) == 0) all_set = false;
  });
  return all_set;
}

// Local file systems report every change to their folders; a network share (NFS, SMB), a FUSE
// file system or an overlay may be changed where the host does not see it.
bool reports_every_change(int folder_fd) {
  struct statfs system {};
  if (::fstatfs(folder_fd, &system) != 0) return false;
  switch (static_cast<std::uint32_t>(system.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case RAMFS_MAGIC: return true;
    default: return false;
  }
}

WatchedFolder* folder_watched_as(int watch) {
  for (WatchedFolder& folder : watches().folders)
    if (folder.watch == watch) return &folder;
  return nullptr;
}

// Takes in every notice reported so far. A name gone from the folder being counted now
// (`being_counted`) may have gone before its reading, so it is not counted down.
void take_in_notices(int being_counted = -1) {
  Watches& state = watches();
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t got = ::read(state.notices.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // No more notices for now; any other answer leaves the counts unknown.
      if (got == 0 || errno != EAGAIN)
        for (WatchedFolder& folder : state.folders) folder.stale = true;
      return;
    }
    for (char* next = buffer; next < buffer + got;) {
      const auto* notice = reinterpret_cast<const inotify_event*>(next);
      next += sizeof(inotify_event) + notice->len;
      if (notice->mask & IN_Q_OVERFLOW) {
        for (WatchedFolder& folder : state.folders) folder.stale = true;
        continue;
      }
      WatchedFolder* folder = folder_watched_as(notice->wd);
      if (folder == nullptr || folder->stale) continue;
      if (notice->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        folder->stale = true;
        continue;
      }
      // The name is padded with NULs.
      std::string_view name = notice->len > 0 ? std::string_view(notice->name) : std::string_view();
      if (!is_short_name(name)) continue;
      if (notice->mask & (IN_CREATE | IN_MOVED_TO))
        count_up(*folder, hash_of(name));
      else if ((notice->mask & (IN_DELETE | IN_MOVED_FROM)) && notice->wd != being_counted)
        count_down(*folder, hash_of(name));
    }
    // A read gives every notice queued then, as many as fit: one that left room for the largest
    // notice took them all, and any later is of a change after it, taken in by the next question.
    if (static_cast<std::size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
  }
}

// Watches the folder, then counts its short names. The watch comes first, so that no change after
// the reading goes unreported; one during it may be counted twice, which only says too much.
bool count_folder(int folder_fd, const struct stat& status, WatchedFolder& out) {
  Watches& state = watches();
  // Through the descriptor's own link, so that the watch is on this very folder, even if its path
  // now names another.
  std::string self = "/proc/self/fd/" + std::to_string(folder_fd);
  int watch = ::inotify_add_watch(
      state.notices.get(), self.c_str(),
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  if (watch < 0) return false;
  // Read twice: once to size the counts, once to count (a vector of every name between the two
  // would take more than the counts).
  out = WatchedFolder{watch, status.st_dev, status.st_ino, {}, 0, false};
  bool read_whole = false;
  if (int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); listing_fd >= 0) {
    if (DIR* listing = ::fdopendir(listing_fd)) {
      auto each_short_name = [&](const auto& take) {
        for (::rewinddir(listing);;) {
          errno = 0;
          dirent* entry = ::readdir(listing);
          if (entry == nullptr) return errno == 0;
          if (std::string_view name = entry->d_name; is_short_name(name)) take(name);
        }
      };
      std::size_t names = 0;
      if (each_short_name([&](std::string_view) { ++names; })) {
        out.slots.assign(std::max(least_bytes, slots_per_name * names / 2), 0);
        read_whole = each_short_name([&](std::string_view name) { count_up(out, hash_of(name)); });
      }
      ::closedir(listing);
    } else {
      ::close(listing_fd);
    }
  }
  if (!read_whole) {
    ::inotify_rm_watch(state.notices.get(), watch);
    return false;
  }
  return true;
}

void stop_watching(std::vector<WatchedFolder>::iterator folder) {
  // The watch may be gone already (its folder was removed); the answer does not matter.
  ::inotify_rm_watch(watches().notices.get(), folder->watch);
  watches().folders.erase(folder);
}

// True when the folder was asked about before; remembers it as asked.
bool asked_before(const struct stat& folder) {
  auto& asked = watches().asked_once;
  std::pair<dev_t, ino_t> key{folder.st_dev, folder.st_ino};
  if (std::find(asked.begin(), asked.end(), key) != asked.end()) return true;
  if (asked.size() >= folders_remembered_as_asked) asked.erase(asked.begin());
  asked.push_back(key);
  return false;
}

}  // namespace

void watch_folders() { watches().on = true; }

Spelling spelling_in_folder(int folder_fd, const struct stat& folder, std::string_view upper_name) {
  Watches& state = watches();
  if (!state.on || state.unavailable) return Spelling::maybe;
  if (!state.notices) {
    state.notices.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!state.notices) {
      state.unavailable = true;
      return Spelling::maybe;
    }
  }
  take_in_notices();
  auto& folders = state.folders;
  auto same_folder = [&](const WatchedFolder& watched) {
    return watched.device == folder.st_dev && watched.inode == folder.st_ino;
  };
  auto found = std::find_if(folders.begin(), folders.end(), same_folder);
  if (found != folders.end() && found->stale) {
    stop_watching(found);
    found = folders.end();
  }
  if (found == folders.end()) {
    if (!asked_before(folder) || !reports_every_change(folder_fd)) return Spelling::maybe;
    if (folders.size() >= most_watched_folders) stop_watching(folders.begin());
    WatchedFolder counted;
    if (!count_folder(folder_fd, folder, counted)) return Spelling::maybe;
    folders.push_back(std::move(counted));
    take_in_notices(folders.back().watch);
    found = folders.end() - 1;
    if (found->stale) return Spelling::maybe;
  }
  // The most recently asked about goes last, so that the one left longest goes first.
  std::rotate(found, found + 1, folders.end());
  const WatchedFolder& watched = folders.back();
  return may_be_counted(watched, hash_of(upper_name)) ? Spelling::maybe : Spelling::absent;
}

}  // namespace platform
