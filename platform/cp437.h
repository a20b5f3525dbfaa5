// Code page 437, the PC's character set, as Unicode: how a screen cell is drawn, and which
// byte a typed character stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The character a PC shows for the byte, the glyphs of bytes 1 to 31 and 127 included
// (1 is a smiley, 127 a house). Byte 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose glyph is the character; nothing for a character the PC cannot show.
// A blank gives 32, never 0.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

// Appends the UTF-8 form of the byte's glyph.
void append_glyph_utf8(std::string& out, std::uint8_t byte);

// Bytes as a terminal must get them so that they show as they would on the screen: carriage
// return, line feed, backspace, tab and bell stay as they are (they move the cursor or ring);
// every other byte below 32, 127 and every byte from 128 on become the UTF-8 form of their glyph,
// so that no byte of a file can reach the terminal as a control sequence.
std::string terminal_glyphs(std::string_view bytes);

}  // namespace platform
