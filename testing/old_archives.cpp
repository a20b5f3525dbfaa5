#include "testing/old_archives.h"

#include <cstdint>
#include <fstream>

#include "testing/crc32.h"

namespace test_support {

namespace {

void put8(std::string& out, unsigned value) { out += static_cast<char>(value & 0xFF); }
void put16(std::string& out, unsigned value) {
  put8(out, value);
  put8(out, value >> 8);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The CRC-16 of ARC and ZOO (polynomial 0xA001, reflected, from 0).
unsigned crc16(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// A DOS name field of 13 bytes: the name, NUL-padded.
std::string name_field(const std::string& name) {
  std::string field = name.substr(0, 12);
  field.resize(13, '\0');
  return field;
}

void write(const std::filesystem::path& archive, const std::string& bytes) {
  std::ofstream(archive, std::ios::binary) << bytes;
}

constexpr unsigned dos_date = 0x21;  // 1980-01-01

}  // namespace

void write_stored_pak(const std::filesystem::path& archive, const Members& members) {
  // Each member: 0x1A, the method (2, stored), the name (13), the stored size (4), the date (2),
  // the time (2), the CRC-16 (2), the original size (4), the bytes. 0x1A 0x00 ends the archive.
  std::string out;
  for (const auto& [name, bytes] : members) {
    put8(out, 0x1A);
    put8(out, 2);
    out += name_field(name);
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    put16(out, dos_date);
    put16(out, 0);
    put16(out, crc16(bytes));
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
  }
  put8(out, 0x1A);
  put8(out, 0);
  write(archive, out);
}

void write_stored_zoo(const std::filesystem::path& archive, const Members& members) {
  // The header: its text (20), the tag, the offset of the first entry and its negation, the
  // version (2.0): 34 bytes. Each entry: the tag, its type (1), the method (0, stored), the offset
  // of the next entry and of its bytes, date, time, CRC-16, original and stored size, version,
  // deleted, structure, comment offset and size, the name (13): 51 bytes, the bytes after it.
  // An entry whose next offset is 0 ends the archive.
  constexpr std::uint32_t tag = 0xFDC4A7DC;
  constexpr std::uint32_t first = 34;
  constexpr std::uint32_t entry_size = 51;
  std::string out = std::string("ZOO 2.10 Archive.\x1a") + std::string(2, '\0');
  put32(out, tag);
  put32(out, first);
  put32(out, static_cast<std::uint32_t>(-static_cast<std::int64_t>(first)));
  put8(out, 2);
  put8(out, 0);
  auto entry = [&](std::uint32_t next, std::uint32_t data, const std::string& name,
                   const std::string& bytes) {
    put32(out, tag);
    put8(out, 1);
    put8(out, 0);
    put32(out, next);
    put32(out, data);
    put16(out, next == 0 ? 0 : dos_date);
    put16(out, 0);
    put16(out, next == 0 ? 0 : crc16(bytes));
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    put32(out, static_cast<std::uint32_t>(bytes.size()));
    put8(out, next == 0 ? 0 : 1);
    put8(out, 0);
    put8(out, 0);
    put8(out, 0);
    put32(out, 0);
    put16(out, 0);
    out += name_field(name);
  };
  for (const auto& [name, bytes] : members) {
    std::uint32_t data = static_cast<std::uint32_t>(out.size()) + entry_size;
    entry(data + static_cast<std::uint32_t>(bytes.size()), data, name, bytes);
    out += bytes;
  }
  entry(0, 0, "", "");
  write(archive, out);
}

void write_stored_rar(const std::filesystem::path& archive, const Members& members, bool encrypted) {
  // The marker "Rar!" 1A 07 00, then blocks: the low 16 bits of the CRC-32 of the rest of the
  // block's header, its type, flags and header size. The archive block (0x73); per member a file
  // block (0x74, flag 0x8000: its stored bytes follow the header; 0x0004: encrypted) with stored
  // and original size, host (0, MS-DOS), CRC-32, DOS time, version (20), method (0x30, stored),
  // name size and attributes, then the name and the bytes; the end block (0x7B).
  auto block = [](unsigned type, unsigned flags, const std::string& body) {
    std::string header;
    put8(header, type);
    put16(header, flags);
    put16(header, static_cast<unsigned>(7 + body.size()));
    header += body;
    std::string out;
    put16(out, crc32(header) & 0xFFFF);
    return out + header;
  };
  std::string out = std::string("Rar!\x1a\x07", 6) + std::string(1, '\0');
  std::string archive_body;
  put16(archive_body, 0);
  put32(archive_body, 0);
  out += block(0x73, 0, archive_body);
  for (const auto& [name, bytes] : members) {
    std::string body;
    put32(body, static_cast<std::uint32_t>(bytes.size()));
    put32(body, static_cast<std::uint32_t>(bytes.size()));
    put8(body, 0);
    put32(body, crc32(bytes));
    put32(body, dos_date << 16);
    put8(body, 20);
    put8(body, 0x30);
    put16(body, static_cast<unsigned>(name.size()));
    put32(body, 0x20);
    body += name;
    out += block(0x74, 0x8000 | (encrypted ? 0x0004 : 0), body) + bytes;
  }
  out += block(0x7B, 0x4000, "");
  write(archive, out);
}

}  // namespace test_support
