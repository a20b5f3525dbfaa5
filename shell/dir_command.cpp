#include "shell/dir_command.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "dosfs/dos_names.h"
#include "dosfs/dos_pattern.h"
#include "platform/ascii.h"
#include "platform/file_service.h"
#include "shell/dir_listing.h"
#include "shell/dos_location.h"

namespace shell {

namespace {

namespace fs = std::filesystem;

// A host time as DIR shows it: local time, to the minute.
DosStamp local_stamp(std::time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return DosStamp{};
  return DosStamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

DosStamp local_stamp(fs::file_time_type modified) {
  auto system = std::chrono::file_clock::to_sys(modified);
  return local_stamp(std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(system)));
}

// A host time in nanoseconds, in whole seconds counted toward zero as the clock's time does.
DosStamp local_stamp_of_ns(std::int64_t modified_ns) {
  return local_stamp(static_cast<std::time_t>(modified_ns / 1'000'000'000));
}

DosStamp stamp_of_directory(const fs::path& host) {
  platform::Result<platform::HostEntry> entry = platform::host_file_service().stat(host);
  if (!entry.ok()) return DosStamp{};
  return local_stamp_of_ns(entry.value.stamp.modified_ns);
}

// "C:\UPLOADS\*.ZIP" split into "C:\UPLOADS" and "*.ZIP"; "C:\X" into "C:\" and "X".
std::pair<std::string, std::string> split_last(const std::string& dos_path) {
  std::size_t slash = dos_path.rfind('\\');
  std::string parent = dos_path.substr(0, slash);
  if (parent.size() == 2) parent += '\\';  // the drive's root
  return {parent, dos_path.substr(slash + 1)};
}

// The directory's name as DIR shows it: its DOS spelling, aliases included.
std::string shown_name(const dosfs::Drives& drives, const fs::path& host, const std::string& typed) {
  if (auto dos = drives.dos_path_of(host)) return *dos;
  return platform::upper_ascii(typed);
}

// Only the DOS names shown are copied, so that a folder of a million entries is held once, not
// three times.
void add_entries(const fs::path& host, const std::string& pattern, Listing& listing) {
  const std::size_t first = listing.entries.size();
  dosfs::list_dos_entries(
      host,
      [&](const dosfs::NamedEntry& named) {
        return named.host_name.front() != '.' &&  // hidden
               (pattern.empty() || dosfs::dos_pattern_matches(pattern, named.dos_name));
      },
      [&](const dosfs::NamedEntry& named, const platform::HostEntry* status) {
        ListingEntry entry{named.dos_name, named.directory, 0, {}};
        if (status != nullptr) {
          if (!entry.directory) entry.size = static_cast<std::uintmax_t>(status->stamp.size);
          entry.stamp = local_stamp_of_ns(status->stamp.modified_ns);
        } else {
          entry.stamp = local_stamp(fs::file_time_type{});  // as an entry without a known time always showed
        }
        listing.entries.push_back(std::move(entry));
      });
  sort_by_name_then_extension(std::span(listing.entries).subspan(first));
}

std::optional<std::uintmax_t> free_bytes(const fs::path& host) {
  platform::Result<std::uint64_t> free = platform::host_file_service().free_space(host);
  if (!free.ok()) return std::nullopt;
  return free.value;
}

}  // namespace

int run_dir(const dosfs::Drives& drives, const std::vector<std::string>& arguments, Output& out) {
  std::string typed;
  for (const std::string& argument : arguments) {
    if (argument.starts_with('/')) {
      // Pausing has no meaning here; any other switch changes the listing's shape.
      if (platform::upper_ascii(argument) == "/P") continue;
      out.line("Invalid switch - " + argument);
      return 1;
    }
    if (!typed.empty()) {
      out.line("Too many parameters - " + argument);
      return 1;
    }
    typed = argument;
  }

  Located located = locate(drives, typed);
  if (located.where.status == dosfs::Resolve::no_drive) {
    out.line(invalid_drive);
    return 1;
  }
  char letter = located.dos_path[0];
  auto root = drives.root(letter);

  Listing listing;
  listing.drive = letter;
  listing.serial = volume_serial(root ? root->string() : std::string());

  fs::path directory;
  std::string pattern;
  if (located.where.status == dosfs::Resolve::found &&
      platform::is_folder(platform::host_file_service(), located.where.host)) {
    directory = located.where.host;
    listing.directory = shown_name(drives, directory, located.dos_path);
    bool at_root = listing.directory.size() == 3;
    if (!at_root) {
      listing.entries.push_back(ListingEntry{".", true, 0, stamp_of_directory(directory)});
      listing.entries.push_back(ListingEntry{"..", true, 0, stamp_of_directory(directory.parent_path())});
    }
  } else {
    auto [parent, leaf] = split_last(located.dos_path);
    dosfs::Resolution where = drives.resolve(parent);
    if (where.status != dosfs::Resolve::found ||
        !platform::is_folder(platform::host_file_service(), where.host)) {
      listing.directory = platform::upper_ascii(parent);
      write_listing(listing, [&out](std::string_view piece) { out.write(piece); });
      return 1;
    }
    directory = where.host;
    listing.directory = shown_name(drives, directory, parent);
    pattern = leaf.empty() ? "*.*" : leaf;
  }
  add_entries(directory, pattern, listing);
  listing.free_bytes = free_bytes(directory);
  write_listing(listing, [&out](std::string_view piece) { out.write(piece); });
  return listing.entries.empty() ? 1 : 0;
}

}  // namespace shell
