// What the interpreter and its built-in commands write: to standard output, where DOS wrote both
// listings and messages, so that a redirection catches "File not found" too.
#pragma once

#include <string_view>

#include "platform/status.h"

namespace shell {

// DOS's answer to a drive letter that names no drive, as DIR, COPY and TYPE give it.
inline constexpr std::string_view invalid_drive = "Invalid drive specification";

class Output {
 public:
  void write(std::string_view bytes);
  // The text and a DOS line end.
  void line(std::string_view text);
  // True once a write was refused (a full disk under a redirection, a closed pipe); nothing more
  // is written then.
  bool failed() const { return !status_.ok(); }
  // Why (Refusal::reader_gone for a pipe that nobody reads any more); done while none was.
  const platform::Status& status() const { return status_; }

 private:
  platform::Status status_;
};

}  // namespace shell
