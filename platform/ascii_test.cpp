#include "platform/ascii.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Only a to z change case and count as letters: code page 437's letters (0x80 and up, negative as
// char) and the bytes beside the ranges stay as they are.
TEST(Ascii, ChangesAndTellsOnlyTheLettersAToZ) {
  EXPECT_EQ(upper_ascii("az@[`{09 \x84\x8e\xe1"), "AZ@[`{09 \x84\x8e\xe1");
  EXPECT_EQ(lower_ascii("AZ@[`{09 \x84\x8e\xe1"), "az@[`{09 \x84\x8e\xe1");
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    EXPECT_EQ(is_ascii_letter(c), letter) << byte;
    EXPECT_EQ(is_ascii_letter_or_digit(c), letter || (byte >= '0' && byte <= '9')) << byte;
  }
}

}  // namespace
}  // namespace platform
