/*
 * Maps bytes to Unicode through two glyph tables, with ASCII passed straight through, and maps
 * back by binary search in a table sorted by character. That reverse table is filled from the
 * forward mapping, so a glyph changed in one direction changes in the other as well. The UTF-8
 * output takes its characters from the forward mapping too. No set-up call is needed: the reverse
 * table is built on the first look-up and is constant from then on.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {

namespace {

// Bytes 32 to 126 are ASCII; the rest are the PC's glyphs.
constexpr std::array<char32_t, 32> low_glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char32_t house = 0x2302;

constexpr std::array<char32_t, 128> high_glyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

using Entry = std::pair<char32_t, std::uint8_t>;

// Bytes 1 to 255 sorted by their character, for the reverse look-up.
const std::array<Entry, 255>& by_character() {
  static const std::array<Entry, 255> table = [] {
    std::array<Entry, 255> t{};
    // Byte 0 stays out because it shares U+0020 with byte 32: with both in, 0 would sort first and
    // a blank would come back as 0.
    for (int byte = 1; byte <= 255; ++byte) {
      t[byte - 1] = {cp437_to_unicode(static_cast<std::uint8_t>(byte)), static_cast<std::uint8_t>(byte)};
    }
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
  if (byte < 32) return low_glyphs[byte];
  if (byte < 127) return byte;
  if (byte == 127) return house;
  return high_glyphs[byte - 128];
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t character) {
  const auto& table = by_character();
  // Pairs compare by character, then by byte, and 0 is below every stored byte, so the search
  // lands on the character's own entry if it has one. U+00C7 finds byte 0x80; U+20AC has none,
  // lands on the next higher character, U+2190, and fails the comparison.
  auto found = std::lower_bound(table.begin(), table.end(), Entry{character, 0});
  if (found == table.end() || found->first != character) return std::nullopt;
  return found->second;
}

void append_glyph_utf8(std::string& out, std::uint8_t byte) {
  char32_t c = cp437_to_unicode(byte);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes are enough because no glyph lies above U+FFFF. Byte 27 is U+2190, which becomes
    // E2 86 90.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string terminal_glyphs(std::string_view bytes) {
  std::string out;
  // A lower bound only: a glyph outside ASCII takes two or three bytes, so the string may still
  // grow.
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    bool moves_or_rings = byte == '\r' || byte == '\n' || byte == '\b' || byte == '\t' || byte == '\a';
    if ((byte >= 32 && byte < 127) || moves_or_rings) {
      out += c;
    } else {
      append_glyph_utf8(out, byte);
    }
  }
  return out;
}

}  // namespace platform
