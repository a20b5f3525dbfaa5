#include "shell/dir_listing.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// The hour 10 is below noon, so this stamp ends in "a" wherever it is shown.
constexpr DosStamp morning{2026, 12, 22, 10, 47};

std::string format_listing(const Listing& listing) {
  std::string out;
  write_listing(listing, [&out](std::string_view piece) { out += piece; });
  return out;
}

struct LineCase {
  ListingEntry entry;
  const char* expected;
};

class EntryLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(EntryLine, PutsEachFieldInItsColumns) { EXPECT_EQ(entry_line(GetParam().entry), GetParam().expected); }

// The cases sit on the edges of each field. Hour 0 reads 12:05a, hour 12 reads 12:00p and hour 21
// reads 9:05p, while 1999 and 2000 give the years 99 and 00. 1,234,567,890 is 13 characters long
// and fills columns 14 to 26 completely.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryLine,
    ::testing::Values(
        LineCase{{"NEWGAME.ZIP", false, 12345, morning}, "NEWGAME  ZIP        12,345 12-22-26  10:47a"},
        LineCase{{"OLD", true, 0, morning}, "OLD          <DIR>         12-22-26  10:47a"},
        LineCase{{".", true, 0, morning}, ".            <DIR>         12-22-26  10:47a"},
        LineCase{{"..", true, 0, morning}, "..           <DIR>         12-22-26  10:47a"},
        LineCase{{"READ.ME", false, 0, {1999, 1, 2, 0, 5}}, "READ     ME              0 01-02-99  12:05a"},
        LineCase{{"LONGNAME.ZIP", false, 1234567890, {2000, 7, 4, 12, 0}},
                 "LONGNAME ZIP 1,234,567,890 07-04-00  12:00p"},
        LineCase{{"NEWGAM~1.ZIP", false, 999, {2026, 3, 9, 21, 5}},
                 "NEWGAM~1 ZIP           999 03-09-26   9:05p"},
        LineCase{{"A.B", false, 1000, {2026, 3, 9, 13, 59}}, "A        B           1,000 03-09-26   1:59p"}));

// 999 and 1000 lie on either side of the first comma, and 123456 must not gain a leading one.
TEST(WithThousands, GroupsByThree) {
  EXPECT_EQ(with_thousands(0), "0");
  EXPECT_EQ(with_thousands(999), "999");
  EXPECT_EQ(with_thousands(1000), "1,000");
  EXPECT_EQ(with_thousands(123456), "123,456");
  EXPECT_EQ(with_thousands(1234567), "1,234,567");
}

// Two roots that differ only at the end must differ in serial. The value 1 shows that both halves
// keep their leading zeros.
TEST(VolumeSerial, IsAFixedFunctionOfTheRoot) {
  EXPECT_EQ(volume_serial("/srv/bbs"), volume_serial("/srv/bbs"));
  EXPECT_NE(volume_serial("/srv/bbs"), volume_serial("/srv/bbs2"));
  EXPECT_EQ(serial_text(0x1A2B3C4D), "1A2B-3C4D");
  EXPECT_EQ(serial_text(0x00000001), "0000-0001");
}

// "A" has no extension and comes first among the names "A", so an empty extension sorts before "B"
// and "Z".
TEST(SortByNameThenExtension, ComparesTheNameBeforeTheExtension) {
  std::vector<ListingEntry> entries;
  for (const char* name : {"B.A", "A.Z", "AB", "A", "A.B"})
    entries.push_back(ListingEntry{name, false, 0, morning});
  sort_by_name_then_extension(entries);
  std::vector<std::string> names;
  for (const ListingEntry& entry : entries) names.push_back(entry.dos_name);
  // Plain name order would put "A.B" before "A" and "AB" before "A.Z" the other way round.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A.B", "A.Z", "AB", "B.A"}));
}

// Both directories get a line but stay out of the count, which leaves 2 files and 1500 + 2500 =
// 4,000 bytes.
TEST(FormatListing, CountsFilesNotDirectoriesAndEndsLinesWithCrLf) {
  Listing listing;
  listing.drive = 'D';
  listing.directory = "D:\\GAMES";
  listing.serial = 0x12345678;
  listing.entries = {{".", true, 0, morning},
                     {"OLD", true, 0, morning},
                     {"A.ZIP", false, 1500, morning},
                     {"B.ZIP", false, 2500, morning}};
  listing.free_bytes = 1234567;
  EXPECT_EQ(format_listing(listing),
            "\r\n"
            " Volume in drive D has no label\r\n"
            " Volume Serial Number is 1234-5678\r\n"
            " Directory of D:\\GAMES\r\n"
            "\r\n"
            ".            <DIR>         12-22-26  10:47a\r\n"
            "OLD          <DIR>         12-22-26  10:47a\r\n"
            "A        ZIP         1,500 12-22-26  10:47a\r\n"
            "B        ZIP         2,500 12-22-26  10:47a\r\n"
            "        2 file(s)          4,000 bytes\r\n"
            "                       1,234,567 bytes free\r\n");
}

TEST(FormatListing, SaysFileNotFoundWithoutEntries) {
  Listing listing;
  listing.directory = "C:\\NOPE";
  EXPECT_EQ(format_listing(listing), format_header(listing) + "File not found\r\n");
}

// A long listing goes out in pieces that end at line ends and add up to every line in order,
// the summary last.
TEST(WriteListing, ALongListingComesInPiecesOfWholeLines) {
  // Each line takes 43 columns plus CR LF, so 5000 entries make 225,000 bytes, enough for more
  // than two pieces of about 64 KiB.
  Listing listing;
  for (int i = 0; i < 5000; ++i)
    listing.entries.push_back(ListingEntry{"F" + std::to_string(i) + ".ZIP", false, 10, morning});
  std::vector<std::string> pieces;
  write_listing(listing, [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_GT(pieces.size(), 2u);
  std::string whole;
  for (const std::string& piece : pieces) {
    EXPECT_TRUE(piece.ends_with("\r\n"));
    whole += piece;
  }
  std::string expected = format_header(listing);
  for (const ListingEntry& entry : listing.entries) expected += entry_line(entry) + "\r\n";
  expected += "     5000 file(s)         50,000 bytes\r\n";
  EXPECT_EQ(whole, expected);
}

}  // namespace
}  // namespace shell
