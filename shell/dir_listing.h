// The classic DIR listing as text: header, one line per entry in fixed columns, summary.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// A local date and time as DIR shows it.
struct DosStamp {
  int year = 1980;  // four digits
  int month = 1;    // 1 to 12
  int day = 1;
  int hour = 0;  // 0 to 23
  int minute = 0;
};

struct ListingEntry {
  std::string dos_name;  // "NEWGAME.ZIP", "OLD", and "." and ".." for the directory and its parent
  bool directory = false;
  std::uintmax_t size = 0;
  DosStamp stamp;
};

struct Listing {
  char drive = 'C';
  std::string directory;  // "C:\UPLOADS", shown after "Directory of"
  std::uint32_t serial = 0;
  std::vector<ListingEntry> entries;         // in the order shown
  std::optional<std::uintmax_t> free_bytes;  // unknown when the host would not tell
};

// 12345 as "12,345".
std::string with_thousands(std::uintmax_t number);

// The volume serial number of a drive: a fixed function of its host root, so every listing of one
// drive shows the same one. Shown as "1A2B-3C4D".
std::uint32_t volume_serial(std::string_view host_root);
std::string serial_text(std::uint32_t serial);

// "NEWGAME  ZIP        12,345 12-22-26  10:47a": the name in columns 1 to 8, the extension in
// 10 to 12, "<DIR>" from column 14 or the size ending in column 26, the date from column 28 and
// the time ending in column 43.
std::string entry_line(const ListingEntry& entry);

// Sorts by name, then by extension, as DIR shows them ("." and ".." are placed by the caller).
void sort_by_name_then_extension(std::span<ListingEntry> entries);

// The whole listing, every line ended by CR LF, handed to `write` in pieces of about 64 KiB, so
// that a listing of a million entries is never held whole. A listing without entries says "File
// not found" after the header. The summary counts the files (not directories) and their bytes.
void write_listing(const Listing& listing, const std::function<void(std::string_view)>& write);

// Only the header (the empty line, volume, serial number, directory, empty line).
std::string format_header(const Listing& listing);

}  // namespace shell
