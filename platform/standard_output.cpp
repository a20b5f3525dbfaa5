/*
 * Sends bytes with bare write calls, unbuffered, looping until all are taken or an error other
 * than EINTR ends it.
 */
#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    // A write may be partial: 3 of 10 bytes taken leaves 7.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

void write_standard_output(std::string_view bytes) { write_all(STDOUT_FILENO, bytes); }

void write_standard_error(std::string_view bytes) { write_all(STDERR_FILENO, bytes); }

}  // namespace platform
