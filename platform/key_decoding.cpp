#include "platform/key_decoding.h"

#include "platform/cp437.h"

namespace platform {

namespace {

Key kind(KeyKind k) { return Key{k, 0, 0}; }

}  // namespace

Key control_key(std::uint8_t byte) {
  switch (byte) {
    case 2: return kind(KeyKind::ctrl_left);   // Ctrl-B
    case 3: return kind(KeyKind::break_key);   // Ctrl-C
    case 5: return kind(KeyKind::ctrl_end);    // Ctrl-E
    case 6: return kind(KeyKind::ctrl_right);  // Ctrl-F
    case 8: return kind(KeyKind::backspace);   // Ctrl-H
    case 9: return kind(KeyKind::tab);         // Ctrl-I
    case 10: return kind(KeyKind::line_feed);  // Ctrl-J
    case 11: return kind(KeyKind::home);       // Ctrl-K
    case 13: return kind(KeyKind::enter);      // Ctrl-M
    case 14: return kind(KeyKind::end);        // Ctrl-N
    case 18: return kind(KeyKind::ins);        // Ctrl-R
    case 20: return kind(KeyKind::ctrl_t);
    case 21: return kind(KeyKind::esc);    // Ctrl-U
    case 27: return kind(KeyKind::esc);    // the Esc key's own byte
    case 28: return kind(KeyKind::right);  // Ctrl-backslash
    case 29:
      return kind(KeyKind::left);  // Ctrl-]
    // Ctrl-A, D, O, P, Q, S and V to Z are typed as characters and shown as their glyphs.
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
    case 26: return Key{KeyKind::character, byte, 0};
    default: return kind(KeyKind::other);  // Ctrl-@, Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_
  }
}

Key key_from_character(char32_t character) {
  if (character == 127) return kind(KeyKind::backspace);  // what most terminals send for Backspace
  if (character < 32) return control_key(static_cast<std::uint8_t>(character));
  // A glyph typed as Unicode stands for its byte, but the glyph of a control key (a note for
  // Enter, say) is not that key.
  if (auto byte = unicode_to_cp437(character);
      byte && (*byte >= 32 || control_key(*byte).kind == KeyKind::character)) {
    return Key{KeyKind::character, *byte, 0};
  }
  return kind(KeyKind::other);
}

}  // namespace platform
