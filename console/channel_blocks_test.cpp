// Channels read and write in blocks; what a program reads and writes must not depend on where
// the blocks end. Each file here is read once as the channels read it and once a few bytes a
// read (every byte then lies at a block's edge), and the two readings must agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/channels.h"
#include "console/field_reading.h"
#include "testing/console_files.h"

namespace console {
namespace {

constexpr std::size_t large_block = 64 * 1024;

std::vector<Text> lines_of(MemoryFileService& files, const std::string& bytes, std::size_t most_per_read) {
  files.put("/c/IN.TXT", bytes);
  files.most_per_read = most_per_read;
  open_channel("C:\\IN.TXT", 1, Mode::input);
  std::vector<Text> lines;
  Text line = "left over";  // a line read into a used text replaces all of it
  while (!at_end(1)) {
    read_line(1, line);
    lines.push_back(line);
  }
  close_channel({1});
  return lines;
}

std::vector<Text> fields_of(MemoryFileService& files, const std::string& bytes, std::size_t most_per_read) {
  files.put("/c/IN.TXT", bytes);
  files.most_per_read = most_per_read;
  open_channel("C:\\IN.TXT", 1, Mode::input);
  std::vector<Text> fields;
  while (!at_end(1)) {
    Text field;
    read_field(1, field);
    fields.push_back(field);
  }
  close_channel({1});
  return fields;
}

// Bytes of about three large blocks with `tail` placed so that it straddles the edge of the
// first and of the second block: `before` plain bytes in front of each edge.
std::string straddling(const std::string& tail, std::size_t before) {
  std::string bytes;
  auto fill_to = [&](std::size_t end) {
    for (std::size_t i = 0; bytes.size() < end; ++i)
      bytes += i % 17 == 16 && bytes.size() + 2 <= end ? "\r\n" : "w";
  };
  for (std::size_t edge : {large_block, 2 * large_block}) {
    fill_to(edge - before);
    bytes += tail;
  }
  fill_to(3 * large_block + 100);
  return bytes + "\r\nLAST\r\n";
}

struct EdgeCase {
  const char* what;
  std::string tail;
  std::size_t before;  // bytes of the tail in front of the edge
};

class BlockEdgeTest : public ::testing::TestWithParam<EdgeCase> {
 protected:
  UsingMemoryFiles memory;
};

TEST_P(BlockEdgeTest, LinesAndFieldsDoNotDependOnWhereABlockEnds) {
  const EdgeCase& c = GetParam();
  std::string bytes = straddling(c.tail, c.before);
  std::vector<Text> lines = lines_of(memory.files, bytes, large_block);
  EXPECT_EQ(lines, lines_of(memory.files, bytes, 1)) << c.what;
  EXPECT_EQ(lines, lines_of(memory.files, bytes, 7)) << c.what;
  std::vector<Text> fields = fields_of(memory.files, bytes, large_block);
  EXPECT_EQ(fields, fields_of(memory.files, bytes, 1)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BlockEdgeTest,
    ::testing::Values(EdgeCase{"a line across the edge", "ACROSS.ZIP\r\n", 5},
                      EdgeCase{"a carriage return last, its line feed first", "LINE\r\nNEXT\r\n", 5},
                      EdgeCase{"a carriage return last, no line feed", "LINE\rNEXT\r\n", 5},
                      EdgeCase{"a line feed last, then a carriage return", "AB\n\rCD\r\n", 3},
                      EdgeCase{"a NUL on each side", std::string("A\0\0B\r\n", 6), 2},
                      EdgeCase{"a comma last", "A,B\r\n", 2},
                      EdgeCase{"a quoted field across", "\"a, b\r\nc\"\r\n", 4},
                      EdgeCase{"a number and its blank across", "12 ,13\r\n", 3},
                      EdgeCase{"an empty line across", "\r\n\r\n", 1}));

TEST(BlockMarkTest, AnEndOfFileMarkAtAnEdgeEndsTheDataThere) {
  UsingMemoryFiles memory;
  for (std::size_t after : {0, 1, 2}) {  // the mark is the edge's last byte, its first, its second
    std::string bytes = straddling("", 0).substr(0, large_block - 5 + after) + "TAIL\x1A" + "AFTER\r\n";
    std::vector<Text> lines = lines_of(memory.files, bytes, large_block);
    EXPECT_EQ(lines, lines_of(memory.files, bytes, 1)) << after;
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("TAIL"), Text::npos) << after;
    EXPECT_EQ(lines.back().find("AFTER"), Text::npos) << after;
  }
}

// Every line of a file several blocks long, against the file cut at its line ends by hand.
TEST(BlockLinesTest, EveryLineOfAFileOfManyBlocksComesWhole) {
  UsingMemoryFiles memory;
  std::string bytes;
  std::vector<Text> expected;
  for (int i = 0; bytes.size() < 4 * large_block; ++i) {
    Text line(static_cast<std::size_t>(i % 61), static_cast<char>('a' + i % 26));
    expected.push_back(line);
    bytes += line + "\r\n";
  }
  EXPECT_EQ(lines_of(memory.files, bytes, large_block), expected);
}

// Output in large blocks writes the same bytes, and keeps the same column, as in small ones.
TEST(BlockWritingTest, LargeAndSmallWriteBlocksWriteTheSameFile) {
  UsingMemoryFiles memory;
  std::string line = "NAME.ZIP      5 \r\n";
  std::vector<int> columns[2];
  for (WriteBlocks blocks : {WriteBlocks::small, WriteBlocks::large}) {
    const bool small = blocks == WriteBlocks::small;
    memory.files.put(small ? "/c/SMALL.TXT" : "/c/LARGE.TXT",
                     std::string(3 * large_block, 'o'));  // longer than what is written
    open_channel(small ? "C:\\SMALL.TXT" : "C:\\LARGE.TXT", 1, Mode::output, blocks);
    for (int i = 0; i < 10000; ++i) {
      if (i % 3 == 0) {
        for (char c : line) write_bytes(1, std::string_view(&c, 1));
      } else {
        write_bytes(1, line.substr(0, 5));
        columns[blocks == WriteBlocks::large].push_back(channel_column(1));
        write_bytes(1, line.substr(5));
      }
    }
    close_channel({1});
  }
  EXPECT_EQ(memory.files.bytes_of("/c/SMALL.TXT").size(), 10000 * line.size());
  EXPECT_EQ(memory.files.bytes_of("/c/SMALL.TXT"), memory.files.bytes_of("/c/LARGE.TXT"));
  EXPECT_EQ(columns[0], columns[1]);
}

}  // namespace
}  // namespace console
