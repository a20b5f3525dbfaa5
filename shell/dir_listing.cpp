#include "shell/dir_listing.h"

#include <algorithm>
#include <cstdio>

namespace shell {

namespace {

constexpr std::string_view line_end = "\r\n";

// Text longer than the width is kept whole, so it pushes later columns right instead of losing
// characters.
std::string padded_right(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string padded_left(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

// Both parts are views into the name passed to parts_of and must not outlive it.
struct NameParts {
  std::string_view name;
  std::string_view extension;
};

NameParts parts_of(std::string_view dos_name) {
  // Split at their last dot, these two would lose their names.
  if (dos_name == "." || dos_name == "..") return {dos_name, {}};
  std::size_t dot = dos_name.rfind('.');
  if (dot == std::string_view::npos) return {dos_name, {}};
  return {dos_name.substr(0, dot), dos_name.substr(dot + 1)};
}

std::string two_digits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

std::string date_text(const DosStamp& stamp) {
  return two_digits(stamp.month) + "-" + two_digits(stamp.day) + "-" + two_digits(stamp.year);
}

std::string time_text(const DosStamp& stamp) {
  // Hour 0 prints as 12 with "a", hour 12 as 12 with "p", and 13 as 1 with "p".
  int hour = stamp.hour % 12;
  if (hour == 0) hour = 12;
  return std::to_string(hour) + ":" + two_digits(stamp.minute) + (stamp.hour < 12 ? "a" : "p");
}

}  // namespace

std::string with_thousands(std::uintmax_t number) {
  std::string digits = std::to_string(number);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // For 1234567 a comma goes in where six and then three digits remain: 1,234,567.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::uint32_t volume_serial(std::string_view host_root) {
  std::uint32_t hash = 2166136261u;
  for (char c : host_root) {
    // The cast keeps bytes above 127 from being sign-extended; the product wraps at 32 bits, so
    // the same root always gives the same serial.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string serial_text(std::uint32_t serial) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                static_cast<unsigned>(serial & 0xFFFF));
  return text;
}

std::string entry_line(const ListingEntry& entry) {
  NameParts parts = parts_of(entry.dos_name);
  std::string line = padded_right(parts.name, 8) + " " + padded_right(parts.extension, 3);
  if (entry.directory)
    line += padded_right(" <DIR>", 14);
  else
    line += padded_left(with_thousands(entry.size), 14);
  line += " " + date_text(entry.stamp) + " " + padded_left(time_text(entry.stamp), 7);
  return line;
}

void sort_by_name_then_extension(std::span<ListingEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const ListingEntry& a, const ListingEntry& b) {
    NameParts x = parts_of(a.dos_name);
    NameParts y = parts_of(b.dos_name);
    // Comparing whole names would put A-B.TXT before A.TXT, as '-' sorts before '.'; by parts, A
    // comes first.
    if (x.name != y.name) return x.name < y.name;
    return x.extension < y.extension;
  });
}

std::string format_header(const Listing& listing) {
  std::string out;
  out += line_end;
  out += " Volume in drive ";
  out += listing.drive;
  out += " has no label";
  out += line_end;
  out += " Volume Serial Number is " + serial_text(listing.serial);
  out += line_end;
  out += " Directory of " + listing.directory;
  out += line_end;
  out += line_end;
  return out;
}

void write_listing(const Listing& listing, const std::function<void(std::string_view)>& write) {
  constexpr std::size_t piece = 64 * 1024;
  std::string out = format_header(listing);
  if (listing.entries.empty()) {
    out += "File not found";
    out += line_end;
    write(out);
    return;
  }
  // The buffer is sent once it reaches the piece size, so it runs over by at most one line, for
  // which the extra 100 bytes leave room.
  out.reserve(piece + 100);
  std::uintmax_t files = 0;
  std::uintmax_t bytes = 0;
  for (const ListingEntry& entry : listing.entries) {
    out += entry_line(entry);
    out += line_end;
    if (!entry.directory) {
      ++files;
      bytes += entry.size;
    }
    if (out.size() >= piece) {
      write(out);
      out.clear();
    }
  }
  out +=
      padded_left(std::to_string(files), 9) + " file(s)" + padded_left(with_thousands(bytes), 15) + " bytes";
  out += line_end;
  // Without a known free space the line is left out, not shown as zero.
  if (listing.free_bytes) {
    out += padded_left(with_thousands(*listing.free_bytes), 32) + " bytes free";
    out += line_end;
  }
  write(out);
}

}  // namespace shell
