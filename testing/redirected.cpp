#include "testing/redirected.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace test_support {

Redirected::Redirected(int input, int output) : input_(dup(STDIN_FILENO)), output_(dup(STDOUT_FILENO)) {
  fflush(stdout);
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
}

Redirected::Redirected(const std::string& input, const std::filesystem::path& output)
    : input_(dup(STDIN_FILENO)), output_(dup(STDOUT_FILENO)) {
  fflush(stdout);
  // The bytes go into a pipe that is closed at once: a reader meets their end right after them.
  // A pipe holds 64 KiB, more than any test's replies.
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  if (write(pipe_ends[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    throw std::runtime_error("the input does not fit into a pipe");
  close(pipe_ends[1]);
  dup2(pipe_ends[0], STDIN_FILENO);
  close(pipe_ends[0]);
  int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0) throw std::runtime_error("cannot make " + output.string());
  dup2(out, STDOUT_FILENO);
  close(out);
}

Redirected::~Redirected() {
  dup2(input_, STDIN_FILENO);
  dup2(output_, STDOUT_FILENO);
  close(input_);
  close(output_);
}

std::string Redirected::unread() {
  fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  char buffer[256];
  ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  return std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
}

}  // namespace test_support
