#include "testing/stored_zip.h"

#include <cstdint>
#include <fstream>

#include "testing/crc32.h"

namespace test_support {

namespace {

void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

}  // namespace

void write_stored_zip(const std::filesystem::path& archive,
                      const std::vector<std::pair<std::string, std::string>>& members) {
  std::string body;
  std::string directory;
  for (const auto& member : members) {
    // Named, not bound: a lambda cannot capture a structured binding in every compiler we build with.
    const std::string& name = member.first;
    const std::string& bytes = member.second;
    std::uint32_t offset = static_cast<std::uint32_t>(body.size());
    std::uint32_t crc = crc32(bytes);
    // What the local header and the directory entry both hold, in this order.
    auto common = [&](std::string& out) {
      put16(out, 10);    // version needed
      put16(out, 0);     // flags
      put16(out, 0);     // stored
      put16(out, 0);     // time
      put16(out, 0x21);  // date: 1980-01-01
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(bytes.size()));
      put32(out, static_cast<std::uint32_t>(bytes.size()));
      put16(out, static_cast<unsigned>(name.size()));
      put16(out, 0);  // extra
    };
    put32(body, 0x04034b50);
    common(body);
    body += name + bytes;
    put32(directory, 0x02014b50);
    put16(directory, 20);  // made by: MS-DOS, version 2.0
    common(directory);
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += name;
  }
  std::string end;
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, static_cast<unsigned>(members.size()));
  put16(end, static_cast<unsigned>(members.size()));
  put32(end, static_cast<std::uint32_t>(directory.size()));
  put32(end, static_cast<std::uint32_t>(body.size()));
  put16(end, 0);
  std::ofstream(archive, std::ios::binary) << body << directory << end;
}

}  // namespace test_support
