// The keys of the reply editor, as the terminal (or a redirected standard input) delivers them.
#pragma once

#include <cstdint>

namespace platform {

enum class KeyKind {
  character,  // `byte` holds the code page 437 character (also the ordinary control characters)
  enter,
  backspace,
  del,
  left,
  right,
  ctrl_left,
  ctrl_right,
  home,
  end,
  ctrl_end,
  esc,
  ins,
  tab,
  line_feed,
  break_key,  // Ctrl-C or Ctrl-Break
  ctrl_t,
  function,     // F1 to F12: nothing, no beep
  other,        // any other key, or a typed character with no code page 437 form: a beep
  stop,         // a stop signal (SIGTERM, SIGHUP, SIGINT) arrived; `signal` holds it
  end_of_input  // a redirected standard input ran out
};

struct Key {
  KeyKind kind = KeyKind::other;
  std::uint8_t byte = 0;
  int signal = 0;
};

}  // namespace platform
