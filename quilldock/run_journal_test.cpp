#include "quilldock/run_journal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace quilldock {
namespace {

std::vector<JournalRecord> sample_records() {
  return {
      {"run", {"1", "1798761600", "2026-12-20"}},
      {"copy-intended", {"1", "NEWGAME.ZIP", "D:\\GAMES", "/srv/bbs files/GAMES/NEWGAME.ZIP"}},
      {"odd", {"", "100% sure", "line\r\nend", "\x1a\xff\x01", " "}},
      {"copy-done", {"1"}},
  };
}

bool same(const JournalRecord& a, const JournalRecord& b) { return a.kind == b.kind && a.fields == b.fields; }

TEST(RunJournal, RecordsComeBackAsWrittenWhateverTheirFieldsHold) {
  std::string bytes;
  for (const auto& record : sample_records()) bytes += encode_record(record);
  // One record a line, nothing but printable ASCII in it.
  for (char c : bytes) EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 0x7f)) << int(c);
  std::vector<JournalRecord> read = decode_journal(bytes).records;
  ASSERT_EQ(read.size(), sample_records().size());
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(same(read[i], sample_records()[i])) << i;
  EXPECT_EQ(read[2].field(9), "");
}

// A journal cut anywhere (as a crash leaves it) reads as the records whose lines are whole.
TEST(RunJournal, ATornTailIsNeverReadAsARecord) {
  std::vector<std::size_t> line_ends;
  std::string bytes;
  for (const auto& record : sample_records()) {
    bytes += encode_record(record);
    line_ends.push_back(bytes.size());
  }
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    std::size_t whole = 0;
    while (whole < line_ends.size() && line_ends[whole] <= cut) ++whole;
    std::vector<JournalRecord> read = decode_journal(std::string_view(bytes).substr(0, cut)).records;
    ASSERT_EQ(read.size(), whole) << "cut at " << cut;
    for (std::size_t i = 0; i < whole; ++i) EXPECT_TRUE(same(read[i], sample_records()[i]));
  }
}

// A changed byte (a sector of garbage after a crash) ends the reading at the damaged line.
TEST(RunJournal, ADamagedLineEndsTheReading) {
  std::string first = encode_record(sample_records()[0]);
  std::string second = encode_record(sample_records()[1]);
  std::string third = encode_record(sample_records()[3]);
  for (std::size_t at = 0; at + 1 < second.size(); ++at) {
    std::string damaged = second;
    damaged[at] = damaged[at] == 'x' ? 'y' : 'x';
    std::vector<JournalRecord> read = decode_journal(first + damaged + third).records;
    ASSERT_EQ(read.size(), 1u) << "damage at " << at;
  }
  EXPECT_EQ(decode_journal(first + std::string(40, '\0') + "\n" + third).records.size(), 1u);
}

TEST(RunJournal, AppendsReachTheFileAndReadBack) {
  // A folder of its own: runs of the suite side by side never share the file.
  test_support::ScratchFolder scratch;
  std::string path = (scratch.path() / "run_journal_append_test").string();
  {
    JournalFile file;
    ASSERT_TRUE(file.open(path));
    for (const auto& record : sample_records()) ASSERT_TRUE(file.append(record));
  }
  {
    JournalFile again;  // a second opening appends after what is there
    ASSERT_TRUE(again.open(path));
    ASSERT_TRUE(again.append({"end", {"0"}}));
  }
  std::vector<JournalRecord> read = read_decoded_journal(path).records;
  ASSERT_EQ(read.size(), sample_records().size() + 1);
  EXPECT_EQ(read.back().kind, "end");
  std::remove(path.c_str());
  JournalFile refused;
  EXPECT_FALSE(refused.open("/nonexistent-folder/journal"));
  EXPECT_FALSE(refused.append({"run", {}}));
}

}  // namespace
}  // namespace quilldock

namespace quilldock {
namespace {

// A bad line at the end is a torn end; one with a sound line after it is damage.
TEST(RunJournal, ABadLineIsDamageOnlyWhenWholeLinesFollowIt) {
  std::string first = encode_record({"run", {"1"}});
  std::string second = encode_record({"source", {"C:\\UPLOADS"}});
  std::string third = encode_record({"copy-done", {"1"}});
  std::string bad = second;
  bad[2] = 'X';
  struct Case {
    std::string bytes;
    std::size_t records, damaged_line;
  };
  for (const Case& c :
       {Case{first + bad, 1, 0}, Case{first + second.substr(0, 5), 1, 0}, Case{first + bad + third, 1, 2},
        Case{bad + first, 0, 1}, Case{first + bad + "garbage\n" + third, 1, 2},
        Case{first + bad + "garbage\n", 1, 0}}) {
    DecodedJournal read = decode_journal(c.bytes);
    EXPECT_EQ(read.records.size(), c.records) << c.bytes;
    EXPECT_EQ(read.damaged_line, c.damaged_line) << c.bytes;
    EXPECT_EQ(read.sound_bytes, c.records == 1 ? first.size() : 0u) << c.bytes;
  }
}

}  // namespace
}  // namespace quilldock
