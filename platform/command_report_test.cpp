#include "platform/command_report.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Any bytes stand in a field as they are, a path with a line feed or a colon included; a torn
// record at the end is left out, and what stood before it is kept.
TEST(CommandReport, RecordsComeBackAsTheyWereWrittenAndATornOneIsLeftOut) {
  const std::vector<ReportRecord> records = {
      {"copy", {"copied", "/srv/d/odd\nname:1", "new", "ODD~1"}},
      {"copy", {"refused"}},
      {"end", {""}},
  };
  std::string bytes;
  for (const ReportRecord& record : records) bytes += encoded_record(record);
  std::vector<ReportRecord> back = decoded_records(bytes);
  ASSERT_EQ(back.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(back[i].kind, records[i].kind);
    EXPECT_EQ(back[i].fields, records[i].fields);
  }
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    std::vector<ReportRecord> torn = decoded_records(std::string_view(bytes).substr(0, cut));
    EXPECT_LE(torn.size(), records.size()) << cut;
    for (std::size_t i = 0; i < torn.size(); ++i) EXPECT_EQ(torn[i].fields, records[i].fields) << cut;
  }
  EXPECT_TRUE(decoded_records("4:copy 9:xx\n").empty());
}

// The channel holds one command's report at a time; a report without its end record is none,
// as from an interpreter that was killed or is not ours.
TEST(CommandReport, AChannelGivesAReportOnlyWhenItEndsWithTheEndRecord) {
  std::optional<ReportChannel> channel = ReportChannel::make();
  ASSERT_TRUE(channel);
  EXPECT_FALSE(channel->read());
  std::string first = encoded_record({"copy", {"refused"}}) + encoded_record({"end", {"1"}});
  ASSERT_EQ(::write(channel->descriptor(), first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ASSERT_TRUE(channel->read());
  EXPECT_EQ(channel->read()->size(), 2u);
  channel->clear();
  std::string second = encoded_record({"copy", {"refused"}});
  ASSERT_EQ(::write(channel->descriptor(), second.data(), second.size()),
            static_cast<ssize_t>(second.size()));
  EXPECT_FALSE(channel->read());
}

}  // namespace
}  // namespace platform
