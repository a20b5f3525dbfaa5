// Terminfo strings of the emulated terminal, to check what a program sent against them.
#include "tests/vterm_harness.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

namespace tests {

std::string terminfo_string(const std::string& capability) {
  static const bool loaded = [] {
    int error = 0;
    int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    bool ok = setupterm("xterm-256color", fd, &error) == OK;
    if (fd >= 0) close(fd);
    return ok;
  }();
  if (!loaded) return "";
  char* value = tigetstr(capability.c_str());
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

}  // namespace tests
