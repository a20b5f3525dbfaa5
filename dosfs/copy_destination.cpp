#include "dosfs/copy_destination.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "dosfs/area_kinds.h"
#include "dosfs/dos_names.h"
#include "dosfs/host_files.h"
#include "platform/ascii.h"

namespace dosfs {

using platform::FolderEntry;
using platform::HostEntry;
using platform::is_ascii_letter_or_digit;
using platform::is_folder;
using platform::Known;
using platform::known_of;
using platform::Result;
using platform::upper_ascii;

namespace {

namespace fs = std::filesystem;

// The source entry's DOS name, which a copy into a directory is given.
std::string dos_name_of(const fs::path& host) {
  std::string dos_name = dos_name_of_entry(host.parent_path(), host.filename().string());
  return dos_name.empty() ? upper_ascii(host.filename().string()) : dos_name;
}

// True when the file a DOS name reached (`found` when one stands there) holds that name only as an
// alias (newgame-a0.zip as NEWGAM~1.ZIP). A file whose host name is the DOS name in any case holds
// it as its own.
bool reached_by_alias(const fs::path& target, bool found, std::string_view dos_name) {
  if (!found) return false;
  std::string host_name = target.filename().string();
  return !(is_short_name(host_name) && upper_ascii(host_name) == upper_ascii(dos_name));
}

// The last name of a typed path.
std::string_view last_name(std::string_view typed) {
  std::size_t split = typed.find_last_of("\\/:");
  return split == std::string_view::npos ? typed : typed.substr(split + 1);
}

// True when some entry of the folder is spelt as `upper_name` in any case, or when that cannot be
// ruled out: by what is known of the area, else by its spellings, or by reading the folder where
// that costs less.
bool is_spelt_in(const fs::path& folder, std::string_view upper_name) {
  platform::FileService& host = host_files();
  const Result<HostEntry> folder_state = host.stat(folder);
  if (!folder_state.ok()) return true;
  auto exists = [&](const std::string& spelling) {
    return known_of(host.lstat(folder / spelling)) != Known::none;
  };
  if (auto spellings = known_spellings(folder_stamp(folder_state.value), upper_name))
    return std::any_of(spellings->begin(), spellings->end(), exists);
  Spellings spellings(upper_name);
  if (!spellings.cheaper_than_reading(folder_state.value)) {
    bool found = false;
    bool read = host.list_entries(folder,
                                  [&](const FolderEntry& entry) {
                                    found = upper_ascii(entry.name) == upper_name;
                                    return !found;
                                  })
                    .ok();
    return !read || found;
  }
  for (std::uint64_t number = 0; number < spellings.count(); ++number)
    if (exists(spellings.spelling(number))) return true;
  return false;
}

// The plain 8.3 name that a copy of `host_name` gets in the folder (see copy_destination).
std::optional<std::string> plain_name(const fs::path& folder, std::string_view host_name) {
  auto [stem, extension] = name_parts(host_name);
  auto letters_and_digits = [](std::string_view piece, std::size_t limit) {
    std::string out;
    for (char c : piece)
      if (out.size() < limit && is_ascii_letter_or_digit(c)) out += upper_ascii(c);
    return out;
  };
  const std::string base = letters_and_digits(stem, 8);
  const std::string tail = extension.empty() ? "" : "." + letters_and_digits(extension, 3);
  if (base.empty() || tail == ".") return std::nullopt;
  if (!is_spelt_in(folder, base + tail)) return base + tail;
  auto numbered = [&](std::uint64_t number) {
    std::string digits = std::to_string(number);
    return base.substr(0, std::min(base.size(), 8 - digits.size())) + digits + tail;
  };
  for (std::uint64_t number = 1; number <= 9; ++number)
    if (std::string name = numbered(number); !is_spelt_in(folder, name)) return name;
  // Past one digit the numbers are drawn from the host name, the same every time, so that many
  // uploads of one stem each find a free name in a few tries instead of counting up past the others.
  std::uint64_t draw = 14695981039346656037u;  // FNV-1a of the host name
  for (unsigned char c : host_name) draw = (draw ^ c) * 1099511628211u;
  for (std::uint64_t limit = 100; limit <= 10'000'000; limit *= 10) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      draw = draw * 6364136223846793005u + 1442695040888963407u;
      std::uint64_t number = limit / 10 + (draw >> 33) % (limit - limit / 10);
      if (std::string name = numbered(number); !is_spelt_in(folder, name)) return name;
    }
  }
  return std::nullopt;
}

// True when every entry of the folder is named as an upper-case 8.3 name, so that none has an
// alias, ours or the emulator's; false too when the folder cannot be read.
bool only_upper_short_names(const std::shared_ptr<const AreaKind>& area) {
  return area != nullptr && area->only_upper;
}

}  // namespace

CopyDestination copy_destination(const fs::path& source, const Resolution& destination,
                                 std::string_view typed) {
  CopyDestination copy;
  const bool names_folder = typed.ends_with('\\') || typed.ends_with('/');
  platform::FileService& host = host_files();
  // The resolution tells what the host found there; a destination made up without asking the
  // host (no entry) is asked now.
  const bool into_folder = destination.entry
                               ? destination.is_directory()
                               : destination.status == Resolve::found && is_folder(host, destination.host);
  if (into_folder) {
    copy.dos_name = dos_name_of(source);
    // Nothing is known of an area that cannot be read.
    const std::shared_ptr<const AreaKind> area =
        destination.entry ? area_kind(destination.host, *destination.entry) : area_kind(destination.host);
    const bool only_upper = only_upper_short_names(area);
    // A "~" name is written only where no entry can hold it as an alias, ours or the emulator's.
    if (copy.dos_name.find('~') != std::string::npos && !only_upper) {
      std::optional<std::string> plain =
          area != nullptr ? plain_name(destination.host, source.filename().string()) : std::nullopt;
      if (!plain) {
        copy.refusal = "File creation error";
        return copy;
      }
      copy.dos_name = *plain;
      copy.target = destination.host / *plain;
      copy.written = copy.target;  // a name free in every case: nothing stands there
      copy.renamed = true;
      return copy;
    }
    // Among upper-case 8.3 names only, the entry that holds a name is the one spelt so: no other
    // spelling of it, and no alias, needs looking for.
    copy.target =
        destination.host / (only_upper ? copy.dos_name : copy_host_name(destination.host, copy.dos_name));
  } else if (destination.status == Resolve::found && !names_folder) {
    copy.target = destination.host;
    copy.dos_name = upper_ascii(last_name(typed));
  } else if (destination.status == Resolve::missing_leaf && !names_folder) {
    copy.target = destination.host;
    copy.dos_name = upper_ascii(copy.target.filename().string());
    if (copy.dos_name.find('~') != std::string::npos) {
      if (!only_upper_short_names(area_kind(copy.target.parent_path()))) copy.refusal = "Access denied";
    }
  } else {
    copy.refusal = "Path not found";
    return copy;
  }
  const Result<HostEntry> target = host.lstat(copy.target);
  if (reached_by_alias(copy.target, target.ok(), copy.dos_name)) copy.refusal = "Access denied";
  copy.written = copy.target;
  if (target.ok() && target.value.kind == HostEntry::Kind::link)
    copy.written = real_path(copy.target).value_or(copy.target);
  return copy;
}

}  // namespace dosfs
