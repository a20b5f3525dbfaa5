#include "shell/zip_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell {
namespace {

void put(std::string& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct Stored {
  std::string name;
  std::uint32_t size;
  unsigned flags = 0;
  unsigned method = 0;
};

// The central directory and end record of members with the given fields (their data is left
// out: the directory is all that is read), after `prefix` bytes.
std::string archive_of(const std::vector<Stored>& members, const std::string& prefix = "",
                       const std::string& comment = "") {
  std::string directory;
  for (const Stored& member : members) {
    put(directory, 0x02014b50, 4);
    put(directory, 20, 2);
    put(directory, 20, 2);
    put(directory, member.flags, 2);
    put(directory, member.method, 2);
    put(directory, 0, 4);  // time and date
    put(directory, 0, 4);  // crc
    put(directory, member.size, 4);
    put(directory, member.size, 4);
    put(directory, member.name.size(), 2);
    put(directory, 0, 2);
    put(directory, 0, 2);
    put(directory, 0, 8);  // disk, attributes
    put(directory, 0, 4);  // offset
    directory += member.name;
  }
  std::string end;
  put(end, 0x06054b50, 4);
  put(end, 0, 4);
  put(end, members.size(), 2);
  put(end, members.size(), 2);
  put(end, directory.size(), 4);
  put(end, 0, 4);  // the offset, which a program in front makes wrong; the directory is found by its size
  put(end, comment.size(), 2);
  return prefix + directory + end + comment;
}

std::optional<std::vector<ZipMember>> parsed(const std::string& bytes) {
  return parse_zip_directory(bytes.size(), [&](std::uint64_t offset, std::size_t count, std::string& out) {
    if (offset > bytes.size() || count > bytes.size() - offset) return false;
    out = bytes.substr(offset, count);
    return true;
  });
}

TEST(ZipDirectory, GivesEveryMemberInItsOrderWithSizeMethodAndEncryption) {
  auto members = parsed(
      archive_of({{"FILE_ID.DIZ", 120, 0, 8}, {"docs/", 0}, {"SECRET.DIZ", 7, 1, 8}, {"a\nb.diz", 3, 0, 14}},
                 "MZ a program in front", "an archive comment with PK\x05\x06 in it"));
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 4u);
  EXPECT_EQ((*members)[0].name, "FILE_ID.DIZ");
  EXPECT_EQ((*members)[0].size, 120u);
  EXPECT_EQ((*members)[0].method, 8u);
  EXPECT_FALSE((*members)[0].encrypted);
  EXPECT_EQ((*members)[1].name, "docs/");
  EXPECT_TRUE((*members)[2].encrypted);
  EXPECT_EQ((*members)[3].name, "a\nb.diz");
  EXPECT_FALSE(unzip_extracts((*members)[3].method));
  EXPECT_TRUE(unzip_extracts(8));
}

TEST(ZipDirectory, RefusesWhatIsNoArchiveOrADamagedOne) {
  std::string good = archive_of({{"FILE_ID.DIZ", 120}});
  EXPECT_TRUE(parsed(good));
  EXPECT_FALSE(parsed(""));
  EXPECT_FALSE(parsed("60 bytes of an ARJ archive, or of anything that is no ZIP archive"));
  // The directory cut short, and a size that reaches past the file's start.
  EXPECT_FALSE(parsed(good.substr(10)));
  std::string too_large = good;
  too_large[too_large.size() - 10] = '\x7f';
  EXPECT_FALSE(parsed(too_large));
  EXPECT_TRUE(parsed(archive_of({})).value().empty());
}

}  // namespace
}  // namespace shell
