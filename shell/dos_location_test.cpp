#include "shell/dos_location.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

struct FullPathCase {
  const char* typed;
  std::optional<char> drive;
  const char* expected;  // nullptr: no full path
};

class FullDosPath : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(FullDosPath, MakesTheTypedNameFull) {
  const FullPathCase& c = GetParam();
  // Only C has a current directory; the others answer with an empty string, meaning the root, so
  // "D:X" becomes "D:\X" without a doubled backslash.
  auto directory = [](char letter) { return letter == 'C' ? std::string("UPLOADS\\NEW") : std::string(); };
  auto got = full_dos_path(c.typed, c.drive, directory);
  if (c.expected == nullptr) {
    EXPECT_FALSE(got);
  } else {
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected);
  }
}

// "C:X" with D current must use C's directory, and "C:\X" needs no current drive at all, whereas
// "X" without one yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, FullDosPath,
    ::testing::Values(FullPathCase{"C:\\TEMP\\X", 'C', "C:\\TEMP\\X"},
                      FullPathCase{"d:\\games", 'C', "D:\\games"}, FullPathCase{"\\TEMP", 'C', "C:\\TEMP"},
                      FullPathCase{"FILE_ID.DIZ", 'C', "C:\\UPLOADS\\NEW\\FILE_ID.DIZ"},
                      FullPathCase{"", 'C', "C:\\UPLOADS\\NEW"},
                      FullPathCase{"C:X", 'D', "C:\\UPLOADS\\NEW\\X"}, FullPathCase{"D:X", 'C', "D:\\X"},
                      FullPathCase{"C:/TEMP/X", 'C', "C:\\TEMP\\X"}, FullPathCase{"X", std::nullopt, nullptr},
                      FullPathCase{"C:\\X", std::nullopt, "C:\\X"}));

// "1:X" is no path because a drive must be a letter.
TEST(IsDosPath, TellsPathsFromWords) {
  EXPECT_TRUE(is_dos_path("C:\\X"));
  EXPECT_TRUE(is_dos_path("c:x"));
  EXPECT_TRUE(is_dos_path("SUB\\X"));
  EXPECT_FALSE(is_dos_path("*.DIZ"));
  EXPECT_FALSE(is_dos_path("-c"));
  EXPECT_FALSE(is_dos_path("1:X"));
}

}  // namespace
}  // namespace shell
