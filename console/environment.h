// The one environment through which the console reaches the host (console/host_environment.h): the
// host's own, or for as long as a test wants, one that the test put in.
#pragma once

#include "console/host_environment.h"

namespace console {

console::Environment& environment();

// Puts an environment in place for as long as it lives and gives back the one before it then.
// The console starts afresh on either change: a cleared screen, the terminal and the standard
// streams asked for anew.
class UsingEnvironment {
 public:
  explicit UsingEnvironment(console::Environment& environment);
  ~UsingEnvironment();
  UsingEnvironment(const UsingEnvironment&) = delete;
  UsingEnvironment& operator=(const UsingEnvironment&) = delete;

 private:
  console::Environment* before_;
};

}  // namespace console
