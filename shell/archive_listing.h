// The members of an archive as its reader lists them, read from the reader's own listing: what
// the description view needs to choose a member and to show it safely, never a file on disk.
//   lsar -j (The Unarchiver's lister): JSON, every member with its index for unar -i.
//   tar -tv --quoting-style=c: one line a member, its name in C quotes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ArchiveMember {
  std::string name;        // as the reader spells it, "/" between folders
  std::uint64_t size = 0;  // uncompressed
  bool is_file = true;     // false for a folder, a link, a device, a FIFO
  bool is_folder = false;
  bool encrypted = false;
  std::string index;  // lsar's index, for unar -i; empty for tar
};

// The members of lsar -j's output, in the archive's order; nothing for output that is not such
// a listing (lsar's answer to a damaged archive or to none).
std::optional<std::vector<ArchiveMember>> parse_lsar_listing(std::string_view json);

// The members of tar -tv --quoting-style=c's output, in the archive's order; nothing for a line
// of another shape.
std::optional<std::vector<ArchiveMember>> parse_tar_listing(std::string_view listing);

}  // namespace shell
