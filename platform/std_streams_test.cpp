#include "platform/std_streams.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

// Inside one reply a file on standard input is read ahead, without waiting first; the next reply
// takes on from the bytes read ahead, and whatever reads the file next (after the process, or
// after the bytes are given back) reads on from the byte after the last reply.
TEST(StdStreams, AFileIsReadAheadAndWhatWasNotTakenIsGivenBack) {
  char name[] = "/tmp/std-streams-XXXXXX";
  int file = mkstemp(name);
  ASSERT_GE(file, 0);
  unlink(name);
  std::string replies = "y\r" + std::string(5000, 'x') + "\rrest";
  ASSERT_EQ(write(file, replies.data(), replies.size()), static_cast<ssize_t>(replies.size()));
  lseek(file, 0, SEEK_SET);
  int saved = dup(STDIN_FILENO);
  dup2(file, STDIN_FILENO);
  {
    ReadingOneReply reply;
    EXPECT_EQ(read_stdin_byte(), 'y');
    EXPECT_EQ(read_stdin_byte(), '\r');
  }
  {
    // Past the first block read ahead.
    ReadingOneReply reply;
    std::string taken;
    while (auto byte = read_stdin_byte()) {
      if (*byte == '\r') break;
      taken += static_cast<char>(*byte);
    }
    EXPECT_EQ(taken, std::string(5000, 'x'));
  }
  EXPECT_GT(lseek(STDIN_FILENO, 0, SEEK_CUR), 5002);
  give_back_unread_stdin();
  EXPECT_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 5003);
  give_back_unread_stdin();
  EXPECT_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 5003) << "given back once";
  EXPECT_EQ(read_stdin_byte(), 'r');
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(file);

  // A pipe in place of the file, with nothing read ahead, is asked about again.
  PipedStdin in("ab");
  ReadingOneReply reply;
  EXPECT_EQ(read_stdin_byte(), 'a');
  EXPECT_EQ(read_stdin_byte(), 'b');
  EXPECT_EQ(read_stdin_byte(), std::nullopt);
}

// A process that ends after a reply leaves the file's offset after that reply, for whoever reads
// on (a shell script that runs quilldock, then reads the rest of the same input).
TEST(StdStreams, AProcessThatEndsGivesBackWhatItReadAhead) {
  char name[] = "/tmp/std-streams-XXXXXX";
  int file = mkstemp(name);
  ASSERT_GE(file, 0);
  unlink(name);
  ASSERT_EQ(write(file, "one\rtwo\r", 8), 8);
  lseek(file, 0, SEEK_SET);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(file, STDIN_FILENO);
    ReadingOneReply reply;
    while (auto byte = read_stdin_byte())
      if (*byte == '\r') break;
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(lseek(file, 0, SEEK_CUR), 4);
  close(file);
}

}  // namespace
}  // namespace platform
