// A reader started before its output is wanted: it runs at once (beside another program, say),
// its standard output and errors held in pipes that fill and then stop it, until the caller takes
// them. One that goes without being taken is killed and reaped.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/program_starter.h"
#include "platform/unique_fd.h"

namespace shell {

class HeldReader {
 public:
  // Starts it in our process group (Ctrl-C at the terminal reaches it as it reaches us), with
  // /dev/null as its standard input.
  explicit HeldReader(const platform::ProgramCall& call);
  ~HeldReader();
  HeldReader(const HeldReader&) = delete;
  HeldReader& operator=(const HeldReader&) = delete;

  // Its output chunk by chunk to `output` as it comes, and what it wrote to its standard error
  // (the first 64 KiB) into `errors`, until it ends; a stop from outside ends it. Taken once.
  platform::ProgramEnd take(const std::function<void(std::string_view)>& output, std::string& errors);

 private:
  pid_t pid_ = -1;
  platform::UniqueFd output_;
  platform::UniqueFd errors_;
  platform::StartFailure failure_ = platform::StartFailure::none;
};

}  // namespace shell
