#include "platform/std_streams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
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

// What writing to standard output says when it is the given descriptor (SIGPIPE ignored, as the
// interpreter has it); standard output is given back before anything is checked.
Status written_onto(int fd) {
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  Status written = write_stdout_checked("a line\r\n");
  sigaction(SIGPIPE, &before, nullptr);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return written;
}

TEST(StdStreams, ARefusedWriteToStandardOutputSaysWhy) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  Status onto_full = written_onto(full);
  close(full);
  EXPECT_EQ(onto_full.refusal(), Refusal::disk_full);
  EXPECT_EQ(onto_full.message(), "No space left on device");

  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  Status nobody_reads = written_onto(ends[1]);
  close(ends[1]);
  EXPECT_EQ(nobody_reads.refusal(), Refusal::reader_gone);

  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  EXPECT_TRUE(written_onto(null).ok());
  close(null);
}

TEST(StdStreams, ReadsStandardInputByteByByteToItsEnd) {
  PipedStdin in(std::string("a\r\xff", 3));
  EXPECT_FALSE(stdin_is_tty());
  EXPECT_EQ(read_stdin_byte(), 'a');
  EXPECT_EQ(read_stdin_byte(), '\r');
  EXPECT_EQ(read_stdin_byte(), 0xff) << "bytes above 127 come back unsigned";
  EXPECT_EQ(read_stdin_byte(), std::nullopt);
  EXPECT_EQ(read_stdin_byte(), std::nullopt) << "the end stays the end";
}

// A file on standard input is read one byte a read: a program started after a reply reads on
// from the byte after it.
TEST(StdStreams, OneReplyReadsAFileOrAPipeByteByByte) {
  char name[] = "/tmp/std-streams-XXXXXX";
  int file = mkstemp(name);
  ASSERT_GE(file, 0);
  unlink(name);
  ASSERT_EQ(write(file, "y\rrest", 6), 6);
  lseek(file, 0, SEEK_SET);
  int saved = dup(STDIN_FILENO);
  dup2(file, STDIN_FILENO);
  EXPECT_EQ(read_stdin_byte(), 'y');
  EXPECT_EQ(read_stdin_byte(), '\r');
  EXPECT_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 2);
  EXPECT_EQ(read_stdin_byte(), 'r');
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(file);

  // A pipe in place of the file between two replies.
  PipedStdin in("ab");
  EXPECT_EQ(read_stdin_byte(), 'a');
  EXPECT_EQ(read_stdin_byte(), 'b');
  EXPECT_EQ(read_stdin_byte(), std::nullopt);
}

}  // namespace
}  // namespace platform
