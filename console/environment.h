// The one environment through which the console reaches the host (platform/environment.h): the
// host's own, or for as long as a test wants, one that the test put in.
#pragma once

#include "platform/environment.h"

namespace console {

platform::Environment& environment();

// Puts an environment in place for as long as it lives and gives back the one before it then.
// The console starts afresh on either change: a cleared screen, the terminal and the standard
// streams asked for anew.
class UsingEnvironment {
 public:
  explicit UsingEnvironment(platform::Environment& environment);
  ~UsingEnvironment();
  UsingEnvironment(const UsingEnvironment&) = delete;
  UsingEnvironment& operator=(const UsingEnvironment&) = delete;

 private:
  platform::Environment* before_;
};

}  // namespace console
