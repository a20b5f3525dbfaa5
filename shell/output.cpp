#include "shell/output.h"

#include <string>

#include "platform/std_streams.h"

namespace shell {

void Output::write(std::string_view bytes) {
  if (failed() || bytes.empty()) return;
  status_ = platform::write_stdout_checked(bytes);
}

void Output::line(std::string_view text) {
  std::string bytes(text);
  bytes += "\r\n";
  write(bytes);
}

}  // namespace shell
