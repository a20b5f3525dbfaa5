#include "shell/archive_listing.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(LsarListing, ReadsEachMembersNameSizeKindAndIndex) {
  const char* json = R"({
    "lsarFormatVersion": 2,
    "lsarContents": [
      {"XADFileName": "FILE_ID.DIZ", "XADFileSize": 17, "XADIndex": 0, "XADDataOffset": 45},
      {"XADFileName": "caf\u00e9 \ud83d\ude00\\\"\n.DIZ", "XADFileSize": 5, "XADIndex": 1,
       "XADIsEncrypted": 1, "XADSolidObject": {"a": [1, 2, {"b": null}]}},
      {"XADFileName": "docs", "XADIsDirectory": 1, "XADIndex": 2},
      {"XADFileName": "LINK.DIZ", "XADIsLink": 1, "XADLinkDestination": "/etc/passwd", "XADIndex": 3},
      {"XADFileName": "PLAIN.DIZ", "XADIsLink": 0, "XADIsEncrypted": false, "XADFileSize": 3, "XADIndex": 4}
    ],
    "lsarEncoding": "US-ASCII", "lsarConfidence": 0.5, "lsarFormatName": "LZH", "lsarProperties": {}
  })";
  auto members = parse_lsar_listing(json);
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 5u);
  EXPECT_EQ((*members)[0].name, "FILE_ID.DIZ");
  EXPECT_EQ((*members)[0].size, 17u);
  EXPECT_EQ((*members)[0].index, "0");
  EXPECT_TRUE((*members)[0].is_file);
  EXPECT_EQ((*members)[1].name, "caf\xC3\xA9 \xF0\x9F\x98\x80\\\"\n.DIZ");
  EXPECT_TRUE((*members)[1].encrypted);
  EXPECT_TRUE((*members)[2].is_folder);
  EXPECT_FALSE((*members)[2].is_file);
  EXPECT_FALSE((*members)[3].is_file);
  EXPECT_FALSE((*members)[3].is_folder);
  EXPECT_TRUE((*members)[4].is_file);
  EXPECT_FALSE((*members)[4].encrypted);
}

TEST(LsarListing, AnythingButAWholeListingIsNone) {
  for (const char* text : {"", "Couldn't recognize the archive format.\n", R"({"lsarContents": [)",
                           R"({"lsarContents": [{"XADFileSize": -}]})", R"({"lsarContents": []} extra)",
                           R"({"lsarContents": [{"XADFileName": "a\u12"}]})"})
    EXPECT_FALSE(parse_lsar_listing(text)) << text;
  EXPECT_EQ(parse_lsar_listing(R"({"lsarContents": []})")->size(), 0u);
}

TEST(TarListing, ReadsNamesInCQuotesAndTheKindOfEachMember) {
  auto members = parse_tar_listing(
      "-rw-r--r-- root/root        17 2027-01-04 13:45 \"FILE_ID.DIZ\"\n"
      "-rw-r--r-- 0/0 1 2027-01-04 13:47 \"a b\\\"\\nc\\033[2J\\\\.DIZ\"\n"
      "drwxr-xr-x root/root         0 2027-01-04 13:45 \"docs/\"\n"
      "lrwxrwxrwx root/root         0 2027-01-04 13:45 \"LINK.DIZ\" -> \"/etc/passwd\"\n"
      "hrw-r--r-- root/root         0 2027-01-04 13:45 \"HARD.DIZ\" link to \"FILE_ID.DIZ\"\n"
      "prw------- root/root         0 2027-01-04 13:45 \"FIFO.DIZ\"\n"
      "crw-r--r-- root/root       1,3 2027-01-04 13:45 \"NULL.DIZ\"\n");
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 7u);
  EXPECT_EQ((*members)[0].name, "FILE_ID.DIZ");
  EXPECT_EQ((*members)[0].size, 17u);
  EXPECT_EQ((*members)[1].name, "a b\"\nc\x1b[2J\\.DIZ");
  EXPECT_TRUE((*members)[2].is_folder);
  for (std::size_t i = 3; i < 7; ++i) {
    EXPECT_FALSE((*members)[i].is_file) << (*members)[i].name;
    EXPECT_FALSE((*members)[i].is_folder) << (*members)[i].name;
  }
  EXPECT_EQ((*members)[6].name, "NULL.DIZ");
}

TEST(TarListing, ALineOfAnotherShapeIsNone) {
  for (const char* text : {"tar: This does not look like a tar archive\n",
                           "-rw-r--r-- root/root 17 2027-01-04 13:45 FILE_ID.DIZ\n",
                           "-rw-r--r-- root/root x17 2027-01-04 13:45 \"FILE_ID.DIZ\"\n",
                           "-rw-r--r-- root/root 17 2027-01-04 13:45 \"FILE_ID.DIZ\n"})
    EXPECT_FALSE(parse_tar_listing(text)) << text;
  EXPECT_EQ(parse_tar_listing("")->size(), 0u);
}

}  // namespace
}  // namespace shell
