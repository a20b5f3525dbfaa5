/*
 * Sends bytes to standard output and remembers the first refusal, after which later writes are
 * silently dropped.
 */
#include "shell/output.h"

#include <string>

#include "platform/std_streams.h"

namespace shell {

void Output::write(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  if (!platform::write_stdout_bytes(bytes)) failed_ = true;
}

void Output::line(std::string_view text) {
  std::string bytes(text);
  bytes += "\r\n";
  write(bytes);
}

}  // namespace shell
