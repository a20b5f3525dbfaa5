/*
 * Runs key_of_byte over a table of bytes, one test per row, and compares the kind of key that
 * comes back; rows that expect a character also check that the byte itself is carried through.
 */
#include "console/key_bytes.h"

#include <gtest/gtest.h>

namespace console {
namespace {

using platform::KeyKind;

struct ByteCase {
  // An int, so that a failure message prints the number and not a character; keep it within 0 to
  // 255, since the cast in the test would wrap 256 to 0.
  int byte;
  KeyKind kind;
};

class KeyOfByte : public ::testing::TestWithParam<ByteCase> {};

TEST_P(KeyOfByte, GivesTheKeyOfTheTable) {
  const ByteCase& c = GetParam();
  platform::Key key = key_of_byte(static_cast<std::uint8_t>(c.byte));
  EXPECT_EQ(key.kind, c.kind) << "byte " << c.byte;
  // For the other kinds key.byte is left unchecked, so a row such as 13 pins down only the kind.
  if (c.kind == KeyKind::character) {
    EXPECT_EQ(key.byte, c.byte);
  }
}

// Rows 31 and 32 stand on either side of the split in key_of_byte, where control_key stops
// deciding.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyOfByte,
    ::testing::Values(
        ByteCase{13, KeyKind::enter}, ByteCase{10, KeyKind::line_feed}, ByteCase{8, KeyKind::backspace},
        ByteCase{29, KeyKind::left}, ByteCase{28, KeyKind::right}, ByteCase{2, KeyKind::ctrl_left},
        ByteCase{6, KeyKind::ctrl_right}, ByteCase{11, KeyKind::home}, ByteCase{14, KeyKind::end},
        ByteCase{5, KeyKind::ctrl_end}, ByteCase{21, KeyKind::esc}, ByteCase{27, KeyKind::esc},
        ByteCase{18, KeyKind::ins}, ByteCase{9, KeyKind::tab}, ByteCase{3, KeyKind::break_key},
        ByteCase{20, KeyKind::ctrl_t},
        // The ordinary control characters show as their symbols.
        ByteCase{1, KeyKind::character}, ByteCase{4, KeyKind::character}, ByteCase{15, KeyKind::character},
        ByteCase{16, KeyKind::character}, ByteCase{17, KeyKind::character}, ByteCase{19, KeyKind::character},
        ByteCase{22, KeyKind::character}, ByteCase{26, KeyKind::character},
        // The rest of the control characters beep.
        ByteCase{0, KeyKind::other}, ByteCase{7, KeyKind::other}, ByteCase{12, KeyKind::other},
        ByteCase{30, KeyKind::other}, ByteCase{31, KeyKind::other}, ByteCase{32, KeyKind::character},
        ByteCase{'A', KeyKind::character}, ByteCase{127, KeyKind::character},
        ByteCase{128, KeyKind::character}, ByteCase{255, KeyKind::character}));

}  // namespace
}  // namespace console
