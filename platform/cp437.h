// Code page 437, the PC's character set, as Unicode: how a screen cell is drawn, and which
// byte a typed character stands for.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The character a PC shows for the byte, the glyphs of bytes 1 to 31 and 127 included
// (1 is a smiley, 127 a house). Byte 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose glyph is the character; nothing for a character the PC cannot show.
// A blank gives 32, never 0.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

}  // namespace platform
