#include "platform/std_streams.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace platform {
namespace {

// Puts the read end of a pipe holding `bytes` in place of standard input for the test's length.
class PipedStdin {
 public:
  explicit PipedStdin(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    saved_ = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
  }
  ~PipedStdin() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  PipedStdin(const PipedStdin&) = delete;
  PipedStdin& operator=(const PipedStdin&) = delete;

 private:
  int saved_ = -1;
};

TEST(StdStreams, ReadsStandardInputByteByByteToItsEnd) {
  PipedStdin in(std::string("a\r\xff", 3));
  EXPECT_FALSE(stdin_is_tty());
  EXPECT_EQ(read_stdin_byte(), 'a');
  EXPECT_EQ(read_stdin_byte(), '\r');
  EXPECT_EQ(read_stdin_byte(), 0xff) << "bytes above 127 come back unsigned";
  EXPECT_EQ(read_stdin_byte(), std::nullopt);
  EXPECT_EQ(read_stdin_byte(), std::nullopt) << "the end stays the end";
}

// Inside one reply a file on standard input is read without waiting first, still one byte a
// read: a program started after the reply reads on from the byte after it.
TEST(StdStreams, OneReplyReadsAFileOrAPipeByteByByte) {
  char name[] = "/tmp/std-streams-XXXXXX";
  int file = mkstemp(name);
  ASSERT_GE(file, 0);
  unlink(name);
  ASSERT_EQ(write(file, "y\rrest", 6), 6);
  lseek(file, 0, SEEK_SET);
  int saved = dup(STDIN_FILENO);
  dup2(file, STDIN_FILENO);
  {
    ReadingOneReply reply;
    EXPECT_EQ(read_stdin_byte(), 'y');
    EXPECT_EQ(read_stdin_byte(), '\r');
    EXPECT_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 2);
  }
  EXPECT_EQ(read_stdin_byte(), 'r');
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(file);

  // A pipe in place of the file between two replies is asked about again.
  PipedStdin in("ab");
  ReadingOneReply reply;
  EXPECT_EQ(read_stdin_byte(), 'a');
  EXPECT_EQ(read_stdin_byte(), 'b');
  EXPECT_EQ(read_stdin_byte(), std::nullopt);
}

}  // namespace
}  // namespace platform
