/*
 * Checks the mapping from one typed character to an editor key, feeding every case through
 * key_from_character. Two tests together cover each code from 0 to 31 once, as an editing key, a
 * beep or a plain byte, so moving a code between them means editing both lists. The third covers
 * typed Unicode.
 */
#include "platform/key_decoding.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(KeyDecodingTest, ControlCharactersHaveTheirPcMeanings) {
  struct Case {
    char32_t character;
    KeyKind kind;
  };
  // 127 as delivered is backspace, while the glyph ⌂, which has byte 127 in code page 437, must
  // stay a character.
  const Case cases[] = {
      {3, KeyKind::break_key},   {13, KeyKind::enter},     {10, KeyKind::line_feed}, {8, KeyKind::backspace},
      {127, KeyKind::backspace}, {9, KeyKind::tab},        {27, KeyKind::esc},       {20, KeyKind::ctrl_t},
      {2, KeyKind::ctrl_left},   {6, KeyKind::ctrl_right}, {5, KeyKind::ctrl_end},   {11, KeyKind::home},
      {14, KeyKind::end},        {18, KeyKind::ins},       {21, KeyKind::esc},       {29, KeyKind::left},
      {28, KeyKind::right},      {0, KeyKind::other},      {7, KeyKind::other},      {12, KeyKind::other},
      {30, KeyKind::other},      {31, KeyKind::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_from_character(c.character).kind, c.kind) << "character " << unsigned(c.character);
  }
}

TEST(KeyDecodingTest, OrdinaryControlCharactersArriveAsTheirByte) {
  for (char32_t c : {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26}) {
    Key key = key_from_character(c);
    EXPECT_EQ(key.kind, KeyKind::character) << unsigned(c);
    // The kind alone would not show that the code survives: 26 must come back as byte 26.
    EXPECT_EQ(key.byte, c);
  }
}

TEST(KeyDecodingTest, TypedUnicodeBecomesCodePage437) {
  struct Case {
    char32_t character;
    KeyKind kind;
    std::uint8_t byte;
  };
  // ♪ and ← are the glyphs of 13 and 27, which mean enter and esc, so they beep; ☺ is that of 1,
  // an ordinary character.
  const Case cases[] = {
      {U'a', KeyKind::character, 'a'},
      {U' ', KeyKind::character, 32},
      {U'~', KeyKind::character, '~'},
      {U'é', KeyKind::character, 0x82},
      {U'░', KeyKind::character, 0xB0},
      {U'⌂', KeyKind::character, 127},
      {U'€', KeyKind::other, 0},
      {U'日', KeyKind::other, 0},
      // A glyph of a control byte typed as Unicode must not become that control key.
      {U'♪', KeyKind::other, 0},
      {U'←', KeyKind::other, 0},
      {U'☺', KeyKind::character, 1},
  };
  for (const auto& c : cases) {
    Key key = key_from_character(c.character);
    EXPECT_EQ(key.kind, c.kind) << "U+" << std::hex << unsigned(c.character);
    // For the other kind the row's 0 is only a filler, so the byte is not compared.
    if (c.kind == KeyKind::character) {
      EXPECT_EQ(key.byte, c.byte) << "U+" << std::hex << unsigned(c.character);
    }
  }
}

}  // namespace
}  // namespace platform
