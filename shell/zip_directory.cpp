#include "shell/zip_directory.h"

#include <algorithm>

#include "platform/file_service.h"

namespace shell {

namespace {

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t member_signature = 0x02014b50;
constexpr std::size_t end_record_size = 22;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t zip64_end_size = 56;
constexpr std::size_t member_header_size = 46;
constexpr std::size_t longest_comment = 0xFFFF;
// A directory is read whole; one this large is a damaged or hostile archive.
constexpr std::uint64_t largest_directory = 1u << 30;

// Reads `width` bytes, the last one first, so 50 4B at width 2 gives 0x4B50. The caller must have
// checked that they lie inside the string.
std::uint64_t little_endian(const std::string& bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct DirectoryPlace {
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
};

// Finds the end record (the last one whose comment reaches the end of the file) and from it the
// directory. The directory ends where the end record (or the ZIP64 one) begins, which also finds
// it in an archive that has a program in front of it.
std::optional<DirectoryPlace> find_directory(std::uint64_t archive_size, const ReadAt& read_at) {
  if (archive_size < end_record_size) return std::nullopt;
  // The end record may be followed by a comment of up to 65535 bytes, so it begins within the last
  // 65557 bytes or not at all.
  std::uint64_t tail_size = std::min<std::uint64_t>(archive_size, end_record_size + longest_comment);
  std::uint64_t tail_start = archive_size - tail_size;
  std::string tail;
  if (!read_at(tail_start, static_cast<std::size_t>(tail_size), tail)) return std::nullopt;
  // Starts one too high because the condition lowers it before the body runs: with a tail of 22
  // bytes it starts at 1 and the body sees 0.
  for (std::size_t at = tail.size() - end_record_size + 1; at-- > 0;) {
    if (little_endian(tail, at, 4) != end_signature) continue;
    std::uint64_t comment = little_endian(tail, at + 20, 2);
    // A comment length that runs past the end means the signature only turned up by chance, for
    // instance inside a comment.
    if (at + end_record_size + comment > tail.size()) continue;
    DirectoryPlace place;
    place.entries = little_endian(tail, at + 10, 2);
    place.size = little_endian(tail, at + 12, 4);
    std::uint64_t directory_end = tail_start + at;
    bool zip64 =
        place.entries == 0xFFFF || place.size == 0xFFFFFFFF || little_endian(tail, at + 16, 4) == 0xFFFFFFFF;
    // A ZIP64 end record, when the plain one's fields are full and the record is there.
    if (zip64 && directory_end >= zip64_locator_size + zip64_end_size) {
      std::string locator;
      std::string record;
      // Takes the ZIP64 record to be exactly 56 bytes, directly before the locator. If the
      // signatures do not fit, the plain record's values stay.
      std::uint64_t record_at = directory_end - zip64_locator_size - zip64_end_size;
      if (read_at(directory_end - zip64_locator_size, zip64_locator_size, locator) &&
          little_endian(locator, 0, 4) == zip64_locator_signature &&
          read_at(record_at, zip64_end_size, record) && little_endian(record, 0, 4) == zip64_end_signature) {
        place.entries = little_endian(record, 32, 8);
        place.size = little_endian(record, 40, 8);
        directory_end = record_at;
      }
    }
    // The first test also keeps the subtraction below from wrapping around.
    if (place.size > directory_end || place.size > largest_directory) return std::nullopt;
    // The offset stored in the record is not used. With 1000 bytes of program in front, an end
    // record at 5000 and a directory of 92 bytes, the start is 4908, while the stored offset may
    // say 3908.
    place.start = directory_end - place.size;
    return place;
  }
  return std::nullopt;
}

// The uncompressed size from a ZIP64 extra field, when the header's own field is full.
std::uint64_t zip64_size(const std::string& directory, std::size_t extra, std::size_t extra_size,
                         std::uint64_t size) {
  // The extra area is a row of blocks, each with a two-byte id, a two-byte length and its data. A
  // block that overruns the area ends the search, and the header's value is returned.
  std::size_t at = extra;
  while (at + 4 <= extra + extra_size) {
    std::uint64_t id = little_endian(directory, at, 2);
    std::size_t length = static_cast<std::size_t>(little_endian(directory, at + 2, 2));
    if (at + 4 + length > extra + extra_size) break;
    // The uncompressed size comes first in this block.
    if (id == 0x0001 && length >= 8) return little_endian(directory, at + 4, 8);
    at += 4 + length;
  }
  return size;
}

}  // namespace

bool unzip_extracts(unsigned method) { return method <= 6 || method == 8 || method == 9 || method == 12; }

std::optional<std::vector<ZipMember>> parse_zip_directory(std::uint64_t archive_size, const ReadAt& read_at) {
  auto place = find_directory(archive_size, read_at);
  if (!place) return std::nullopt;
  std::string directory;
  if (!read_at(place->start, static_cast<std::size_t>(place->size), directory)) return std::nullopt;

  std::vector<ZipMember> members;
  // The count comes from the archive and may be false, so the reservation is capped by what fits:
  // a directory of 92 bytes reserves two members even if it claims 65535.
  members.reserve(
      static_cast<std::size_t>(std::min<std::uint64_t>(place->entries, place->size / member_header_size)));
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < place->entries; ++i) {
    if (at + member_header_size > directory.size() || little_endian(directory, at, 4) != member_signature)
      return std::nullopt;
    std::size_t name_size = static_cast<std::size_t>(little_endian(directory, at + 28, 2));
    std::size_t extra_size = static_cast<std::size_t>(little_endian(directory, at + 30, 2));
    std::size_t comment_size = static_cast<std::size_t>(little_endian(directory, at + 32, 2));
    std::size_t next = at + member_header_size + name_size + extra_size + comment_size;
    // From here on the name and the extra area are known to lie inside the directory.
    if (next > directory.size()) return std::nullopt;
    ZipMember member;
    member.encrypted = (little_endian(directory, at + 8, 2) & 1) != 0;
    member.method = static_cast<unsigned>(little_endian(directory, at + 10, 2));
    member.size = little_endian(directory, at + 24, 4);
    member.name = directory.substr(at + member_header_size, name_size);
    if (member.size == 0xFFFFFFFF)
      member.size = zip64_size(directory, at + member_header_size + name_size, extra_size, member.size);
    members.push_back(std::move(member));
    at = next;
  }
  return members;
}

std::optional<std::vector<ZipMember>> read_zip_directory(const std::filesystem::path& archive) {
  platform::FileService& files = platform::host_file_service();
  auto size = platform::stamp_of(files, archive);
  if (!size) return std::nullopt;
  return parse_zip_directory(size->size, [&](std::uint64_t offset, std::size_t count, std::string& out) {
    if (offset > size->size || count > size->size - offset) return false;
    platform::Result<std::string> read = files.read_file(archive, offset, count);
    out = std::move(read.value);
    return read.ok() && out.size() == count;
  });
}

}  // namespace shell
