#include "shell/tar_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace shell {
namespace {

// The header with its checksum written over everything else in it.
std::string sealed(std::string block) {
  block.replace(148, 8, "        ");
  unsigned sum = 0;
  for (unsigned char c : block) sum += c;
  char octal[8];
  std::snprintf(octal, sizeof octal, "%06o", sum);
  block.replace(148, 7, std::string(octal) + '\0');
  return block;
}

// One 512-byte header: the name, the size in octal (or base-256 when asked), the type, and the
// checksum over it all.
std::string header(const std::string& name, std::uint64_t size, char type, bool base256 = false) {
  std::string block(512, '\0');
  block.replace(0, name.size(), name);
  if (base256) {
    block[124] = static_cast<char>(0x80);
    for (int i = 0; i < 8; ++i) block[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  } else {
    char octal[13];
    std::snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(size));
    block.replace(124, 11, octal);
  }
  block[156] = type;
  block.replace(257, 8, std::string("ustar  \0", 8));  // GNU's magic: no name prefix
  return sealed(block);
}

std::string data(const std::string& bytes) {
  return bytes + std::string((512 - bytes.size() % 512) % 512, '\0');
}

std::string member(const std::string& name, const std::string& bytes, char type = '0') {
  return header(name, bytes.size(), type) + data(bytes);
}

const std::string end_blocks(1024, '\0');

struct Seen {
  std::vector<TarEntry> entries;
  std::string given;  // the bytes of every member taken, each followed by "|"
};

// Feeds the archive in chunks of `chunk` bytes, taking every member's bytes.
Seen read_through(const std::string& archive, bool* ended_well, std::size_t chunk = 7) {
  Seen seen;
  TarStream stream(TarHandlers{[&](const TarEntry& entry) {
                                 seen.entries.push_back(entry);
                                 return true;
                               },
                               [&](std::string_view bytes) { seen.given.append(bytes); },
                               [&] { seen.given += "|"; }});
  for (std::size_t at = 0; at < archive.size(); at += chunk)
    if (!stream.feed(std::string_view(archive).substr(at, chunk))) break;
  *ended_well = stream.ended_well();
  return seen;
}

TEST(TarStream, ReadsEachMembersNameKindAndBytesInOnePass) {
  std::string pax_record = "30 path=docs/a very long name\n";
  std::string archive = member("FILE_ID.DIZ", "TOOLS 2.0\r\n") + member("docs/", "", '5') +
                        member("LINK", "", '2') + member("././@LongLink", std::string(120, 'L') + '\0', 'L') +
                        member("cut", "long") + member("PaxHeaders/x", pax_record, 'x') +
                        member("short", "pax") + header("BIG.BIN", 3, '0', true) + data("abc") +
                        member("EMPTY", "") + end_blocks + "bytes after the end are not read";
  bool ended_well = false;
  Seen seen = read_through(archive, &ended_well);
  EXPECT_TRUE(ended_well);
  ASSERT_EQ(seen.entries.size(), 7u);
  EXPECT_EQ(seen.entries[0].member.name, "FILE_ID.DIZ");
  EXPECT_EQ(seen.entries[0].member.size, 11u);
  EXPECT_TRUE(seen.entries[1].member.is_folder);
  EXPECT_FALSE(seen.entries[2].member.is_file);
  EXPECT_EQ(seen.entries[3].member.name, std::string(120, 'L'));
  EXPECT_EQ(seen.entries[4].member.name, "docs/a very long name");
  EXPECT_EQ(seen.entries[5].member.name, "BIG.BIN");
  EXPECT_EQ(seen.entries[5].member.size, 3u);
  EXPECT_EQ(seen.entries[6].member.size, 0u);
  // Only files give their bytes.
  EXPECT_EQ(seen.given, "TOOLS 2.0\r\n|long|pax|abc||");
}

TEST(TarStream, APosixNameHasItsPrefixAndASparseMemberItsWholeSize) {
  std::string posix = header("FILE_ID.DIZ", 2, '0');
  posix.replace(257, 8,
                std::string("ustar\0"
                            "00",
                            8));  // the POSIX magic: a name prefix at 345
  posix.replace(345, 4, "docs");
  posix = sealed(posix);
  // An old GNU sparse member: its whole size at 483, one more block of its map, then its data.
  std::string sparse = header("HOLES", 5, 'S');
  sparse.replace(483, 11, "00000010000");
  sparse[482] = 1;
  sparse = sealed(sparse);
  std::string map = data("00000001000 00000000005");  // an offset and a count; none after it
  std::string archive = posix + data("ok") + sparse + map + data("holes") + member("AFTER", "x") + end_blocks;
  bool ended_well = false;
  Seen seen = read_through(archive, &ended_well, 512);
  EXPECT_TRUE(ended_well);
  ASSERT_EQ(seen.entries.size(), 3u);
  EXPECT_EQ(seen.entries[0].member.name, "docs/FILE_ID.DIZ");
  EXPECT_TRUE(seen.entries[1].sparse);
  EXPECT_TRUE(seen.entries[1].member.is_file);
  EXPECT_EQ(seen.entries[1].member.size, 010000u);
  EXPECT_EQ(seen.entries[2].member.name, "AFTER");
  EXPECT_EQ(seen.given, "ok|x|");  // a sparse member's bytes are GNU tar's to give out
}

TEST(TarStream, ADamagedOrCutArchiveEndsBadly) {
  std::string good = member("FILE_ID.DIZ", "TOOLS 2.0\r\n");
  std::string bad_sum = member("NEXT", "x");
  bad_sum[0] = 'M';
  std::string bad_size = header("NEXT", 1, '0');
  bad_size.replace(124, 3, "9x9");
  struct Case {
    const char* what;
    std::string archive;
    std::size_t members;
  };
  for (const Case& c : {Case{"a wrong checksum", good + bad_sum + end_blocks, 1},
                        Case{"a size that is no number", good + bad_size + end_blocks, 1},
                        Case{"cut inside a member", good.substr(0, 600), 1},
                        Case{"cut inside a header", good + std::string(100, 'x'), 1},
                        Case{"no tar at all", std::string(2048, 'x'), 0},
                        Case{"a pax header of no records", member("x", "no records\n", 'x') + good, 0}}) {
    bool ended_well = true;
    Seen seen = read_through(c.archive, &ended_well);
    EXPECT_FALSE(ended_well) << c.what;
    EXPECT_EQ(seen.entries.size(), c.members) << c.what;
  }
  bool ended_well = false;
  read_through(good, &ended_well);
  EXPECT_TRUE(ended_well) << "an archive that ends between members, without its end blocks";
  EXPECT_TRUE(is_tar_block(good.substr(0, 512)));
  EXPECT_TRUE(is_tar_block(std::string(512, '\0')));
  EXPECT_FALSE(is_tar_block(bad_sum.substr(0, 512)));
  EXPECT_FALSE(is_tar_block("BZh91AY&SY"));
}

}  // namespace
}  // namespace shell
