// For tests: the error number that a call fails with.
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
