/*
 * Checks sampled glyphs against literals, then a full round trip of bytes 1 to 255, then
 * characters without a byte, and last whole strings prepared for a terminal.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

TEST(Cp437Test, DrawsEachByteAsThePcShowsIt) {
  struct Case {
    std::uint8_t byte;
    char32_t character;
  };
  // The samples include both sides of each switch between tables and ASCII: 31 and 32, then 126,
  // 127 and 0x80.
  const Case cases[] = {
      {0, U' '},    {1, U'☺'},    {2, U'☻'},    {7, U'•'},         {13, U'♪'},   {27, U'←'},
      {31, U'▼'},   {32, U' '},   {'A', U'A'},  {'~', U'~'},       {127, U'⌂'},  {0x80, U'Ç'},
      {0x9E, U'₧'}, {0xB0, U'░'}, {0xC4, U'─'}, {0xDB, U'█'},      {0xE1, U'ß'}, {0xE6, U'µ'},
      {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.byte), c.character) << "byte " << int(c.byte);
  }
}

TEST(Cp437Test, EveryByteButZeroHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (int byte = 1; byte <= 255; ++byte) {
    char32_t c = cp437_to_unicode(static_cast<std::uint8_t>(byte));
    // A repeated character would leave one of its two bytes unreachable, since the reverse look-up
    // gives a single byte.
    EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " repeats a character";
    EXPECT_EQ(unicode_to_cp437(c), std::optional<std::uint8_t>(byte)) << "byte " << byte;
  }
}

TEST(Cp437Test, CharactersThePcCannotShowHaveNoByte) {
  // The misses fall in different places: U+0000 below the first entry, U+00AD between neighbours,
  // and U+1F600 past the last, where the search returns the end.
  for (char32_t c : {U'€', U'Ã', U'ő', U'\u0000', U'日', U'\U0001F600', U'\u00AD'}) {
    EXPECT_EQ(unicode_to_cp437(c), std::nullopt) << "U+" << std::hex << unsigned(c);
  }
  EXPECT_EQ(unicode_to_cp437(U' '), std::optional<std::uint8_t>(32));
}

TEST(Cp437Test, BytesForATerminalCarryNoControlSequence) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string shown;
  };
  // A \x escape takes in every hex digit that follows, so "\x1b" and "c" are separate literals.
  // The zero byte needs an explicit length, or the string would end before it.
  const Case cases[] = {
      {"plain text and line ends", "NEWGAME.ZIP\r\n\tby\bx\a", "NEWGAME.ZIP\r\n\tby\bx\a"},
      {"a terminal reset",
       "\x1b"
       "c",
       "\xe2\x86\x90"
       "c"},
      {"a title", "\x1b]0;owned\x07", "\xe2\x86\x90]0;owned\x07"},
      {"the clipboard", "\x1b]52;c;cm0gLXJmIH4=\x1b\\", "\xe2\x86\x90]52;c;cm0gLXJmIH4=\xe2\x86\x90\\"},
      {"a cursor report request", "\x1b[6n", "\xe2\x86\x90[6n"},
      {"an eight-bit introducer",
       "\x9b"
       "6n",
       "\xc2\xa2"
       "6n"},
      {"the house and a box corner", "\x7f\xc9", "\xe2\x8c\x82\xe2\x95\x94"},
      {"a zero byte", std::string("a\0b", 3), "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal_glyphs(c.bytes), c.shown) << c.what;
}

}  // namespace
}  // namespace platform
