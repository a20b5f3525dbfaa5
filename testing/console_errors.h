// The error number that a console call fails with, for the tests of the console.
#pragma once

#include <functional>

#include "console/failure.h"

namespace console {

// The error of the Failure that the call throws, or 0 when it succeeds.
inline int error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure.error;
  }
  return 0;
}

}  // namespace console
