#include "console/key_bytes.h"

namespace console {

namespace {

platform::Key kind(platform::KeyKind k) { return platform::Key{k, 0, 0}; }

}  // namespace

platform::Key key_of_byte(std::uint8_t byte) {
  using platform::KeyKind;
  switch (byte) {
    case 13: return kind(KeyKind::enter);
    case 10: return kind(KeyKind::line_feed);
    case 8: return kind(KeyKind::backspace);   // Ctrl-H
    case 29: return kind(KeyKind::left);       // Ctrl-]
    case 28: return kind(KeyKind::right);      // Ctrl-backslash
    case 2: return kind(KeyKind::ctrl_left);   // Ctrl-B
    case 6: return kind(KeyKind::ctrl_right);  // Ctrl-F
    case 11: return kind(KeyKind::home);       // Ctrl-K
    case 14: return kind(KeyKind::end);        // Ctrl-N
    case 5: return kind(KeyKind::ctrl_end);    // Ctrl-E
    case 21: return kind(KeyKind::esc);        // Ctrl-U
    case 27: return kind(KeyKind::esc);        // the Esc key's own byte
    case 18: return kind(KeyKind::ins);        // Ctrl-R
    case 9: return kind(KeyKind::tab);         // Ctrl-I
    case 3: return kind(KeyKind::break_key);   // Ctrl-C
    case 20:
      return kind(KeyKind::ctrl_t);  // Ctrl-T
    // Ctrl-A, D, O, P, Q, S and V to Z show as their symbols.
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return platform::Key{KeyKind::character, byte, 0};
    default:
      if (byte >= 32) return platform::Key{KeyKind::character, byte, 0};
      return kind(KeyKind::other);  // NUL, Ctrl-G, Ctrl-L, 30, 31
  }
}

}  // namespace console
