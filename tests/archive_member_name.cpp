#include "tests/archive_member_name.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "testing/crc32.h"
#include "tests/scripted_run.h"

namespace tests {

namespace {

using test_support::crc32;

std::uint32_t get16(const std::string& bytes, std::size_t at) {
  if (at + 2 > bytes.size()) throw std::runtime_error("archive cut short");
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t get32(const std::string& bytes, std::size_t at) {
  return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A name is stored in the local header and again in the central directory; no check sum covers it.
int rename_in_zip(std::string& bytes, const std::string& from, const std::string& to) {
  int renamed = 0;
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    ++renamed;
  }
  return renamed;
}

// Walks the ARJ headers (the main header, then one per member, then an empty one) and renames the
// member in its header, whose CRC-32 follows it.
int rename_in_arj(std::string& bytes, const std::string& from, const std::string& to) {
  int renamed = 0;
  std::size_t at = 0;
  bool main_header = true;
  for (;;) {
    if (get16(bytes, at) != 0xEA60) throw std::runtime_error("not an ARJ header");
    std::size_t size = get16(bytes, at + 2);
    if (size == 0) break;
    std::size_t header = at + 4;
    std::size_t name = header + static_cast<unsigned char>(bytes[header]);
    if (!main_header && bytes.compare(name, from.size() + 1, from + '\0') == 0) {
      bytes.replace(name, from.size(), to);
      put32(bytes, header + size, crc32(std::string_view(bytes).substr(header, size)));
      ++renamed;
    }
    std::size_t next = header + size + 4;
    for (std::size_t extended = get16(bytes, next); extended != 0; extended = get16(bytes, next))
      next += 2 + extended + 4;
    next += 2;
    if (!main_header) next += get32(bytes, header + 12);  // the member's compressed bytes
    main_header = false;
    at = next;
  }
  return renamed;
}

}  // namespace

void rename_archive_member(const std::filesystem::path& archive, const std::string& from,
                           const std::string& to) {
  if (from.size() != to.size()) throw std::invalid_argument("member names must have one length");
  std::string bytes = read_file(archive);
  bool arj = bytes.size() >= 2 && get16(bytes, 0) == 0xEA60;
  int renamed = arj ? rename_in_arj(bytes, from, to) : rename_in_zip(bytes, from, to);
  if (renamed == 0) throw std::runtime_error("no member " + from + " in " + archive.string());
  write_file(archive, bytes);
}

}  // namespace tests
