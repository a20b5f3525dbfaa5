// A program started before its output is wanted: it runs at once (beside another program, say),
// its standard output and errors held in pipes that fill and then stop it, until the caller takes
// them. One that goes without being taken is killed and reaped.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/program_starter.h"
#include "platform/status.h"
#include "platform/unique_fd.h"

namespace platform {

class HeldProgram {
 public:
  // Starts it in our process group (Ctrl-C at the terminal reaches it as it reaches us), with
  // /dev/null as its standard input.
  explicit HeldProgram(const ProgramCall& call);
  ~HeldProgram();
  HeldProgram(const HeldProgram&) = delete;
  HeldProgram& operator=(const HeldProgram&) = delete;

  // Its output chunk by chunk to `output` as it comes, and what it wrote to its standard error
  // (the first 64 KiB) into `errors`, until it ends; a stop from outside ends it. Taken once.
  ProgramEnd take(const std::function<void(std::string_view)>& output, std::string& errors);

 private:
  pid_t pid_ = -1;
  UniqueFd output_;
  UniqueFd errors_;
  Status started_;
};

}  // namespace platform
