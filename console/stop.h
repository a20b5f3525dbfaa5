// Where the program answers a stop from outside: between operations, never inside one.
#pragma once

#include "console/failure.h"
#include "platform/stop_signals.h"

namespace console {

inline void answer_stop() {
  if (int signal = platform::stop_signal()) throw OutsideStop{signal};
}

}  // namespace console
