#include <gtest/gtest.h>

#include <string>

#include "console/channels.h"
#include "console/failure.h"
#include "testing/console_files.h"

namespace console {
namespace {

struct PathCase {
  std::string name;
  const char* path;  // the full path, or "" when the name is refused
  bool pattern = false;
  int error = 0;
};

// The current drive is C: and its current directory TEMP\NEW; D: is at its root.
class FullPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  FullPathTest() {
    memory.files.make_folders("/c/TEMP/NEW");
    memory.files.working = "/c/TEMP/NEW";
  }
  UsingMemoryFiles memory;
};

TEST_P(FullPathTest, MakesTheFullPathOrFails) {
  const PathCase& c = GetParam();
  if (c.error != 0) {
    try {
      FullPath got = full_path(c.name);
      FAIL() << "gave " << got.path;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.error, c.error);
    }
    return;
  }
  FullPath got = full_path(c.name);
  EXPECT_EQ(got.path, c.path);
  EXPECT_EQ(got.pattern, c.pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FullPathTest,
    ::testing::Values(
        // The current directory of the drive goes in front of a relative name.
        PathCase{"files.bbs", "C:\\TEMP\\NEW\\FILES.BBS"}, PathCase{"d:list.txt", "D:\\LIST.TXT"},
        PathCase{"C:\\temp\\costfile.dat", "C:\\TEMP\\COSTFILE.DAT"}, PathCase{"\\x", "C:\\X"},
        PathCase{"sub\\x", "C:\\TEMP\\NEW\\SUB\\X"},
        // Only a to z change case; "/" stays as it was typed.
        PathCase{"c:/temp/a\x82\xE9.txt", "C:/TEMP/A\x82\xE9.TXT"}, PathCase{"\\a/b\\c", "C:\\A/B\\C"},
        // The 8-and-3 folding.
        PathCase{"abcdefghij", "C:\\TEMP\\NEW\\ABCDEFGH.IJ"},
        PathCase{"readme.text", "C:\\TEMP\\NEW\\README.TEX"},
        PathCase{"\\abcdefghijklmn", "C:\\ABCDEFGH.IJK"}, PathCase{"\\abcdefgh.txt", "C:\\ABCDEFGH.TXT"},
        PathCase{"\\longfoldername\\x", "C:\\LONGFOLD.ERN\\X"}, PathCase{"\\a.", "C:\\A."},
        PathCase{"abcdefghij.txt", "", false, error::bad_file_name},
        PathCase{"a.b.c", "", false, error::bad_file_name},
        // Patterns: * and ? in the last component only.
        PathCase{"\\up\\*.zip", "C:\\UP\\*.ZIP", true},
        PathCase{"\\up\\file?.txt", "C:\\UP\\FILE?.TXT", true},
        PathCase{"\\u?\\file.txt", "C:\\U?\\FILE.TXT", false},
        // "." and "..".
        PathCase{".\\x", "C:\\TEMP\\NEW\\X"}, PathCase{"..\\x", "C:\\TEMP\\X"},
        PathCase{"..\\..\\x", "C:\\X"}, PathCase{"\\a\\b\\..\\c", "C:\\A\\C"}, PathCase{"\\a\\.", "C:\\A\\"},
        PathCase{"..", "C:\\TEMP\\"}, PathCase{"..\\..\\..\\x", "", false, error::bad_file_name},
        PathCase{"d:..", "", false, error::bad_file_name},
        PathCase{"\\a\\...", "", false, error::bad_file_name},
        PathCase{".profile", "", false, error::bad_file_name},
        PathCase{"\\a\\..b", "", false, error::bad_file_name},
        // Refused characters.
        PathCase{"a+b", "", false, error::bad_file_name}, PathCase{"a,b", "", false, error::bad_file_name},
        PathCase{"a\"b", "", false, error::bad_file_name}, PathCase{"a\tb", "", false, error::bad_file_name},
        PathCase{"c:a:b", "", false, error::bad_file_name}, PathCase{"a;b", "", false, error::bad_file_name},
        PathCase{"a<b", "", false, error::bad_file_name}, PathCase{"a=b", "", false, error::bad_file_name},
        PathCase{"a>b", "", false, error::bad_file_name}, PathCase{"a[b", "", false, error::bad_file_name},
        PathCase{"a]b", "", false, error::bad_file_name}, PathCase{"a|b", "", false, error::bad_file_name},
        PathCase{std::string("a\0b", 3), "", false, error::bad_file_name},
        // A drive whose current directory cannot be read, for a relative name only.
        PathCase{"e:x", "", false, error::device_unavailable}, PathCase{"e:\\x", "E:\\X"}));

TEST(FullPathLimit, AllowsTheWholePathUpTo129Characters) {
  UsingMemoryFiles memory;
  // "C:" and 14 components of "\" and eight letters make 128, and one more separator 129.
  std::string name;
  for (int i = 0; i < 14; ++i) name += "\\abcdefgh";
  EXPECT_EQ(full_path(name + "\\").path.size(), 129u);
  try {
    full_path(name + "\\x");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.error, error::bad_file_name);
  }
}

TEST(FullPathLimit, CountsTheCurrentDirectoryPutInFront) {
  UsingMemoryFiles memory;
  std::string deep;
  for (int i = 0; i < 14; ++i) deep += "/ABCDEFGH";
  memory.files.make_folders("/c" + deep);
  memory.files.working = "/c" + deep;
  EXPECT_EQ(full_path("").path.size(), 129u);
  EXPECT_THROW(full_path("x"), Failure);
}

TEST(DeviceName, NamesTheDevicesByTheirFirstFiveCharacters) {
  for (const char* device :
       {"KYBD:", "scrn:", "Cons:", "COM1:", "com2:", "LPT1:", "lpt2:", "LPT3:", "pipe:x"}) {
    EXPECT_TRUE(is_device_name(device)) << device;
  }
  for (const char* file : {"LPT1", "LPT4:", "COM1.TXT", "C:LPT1:", "CON:"})
    EXPECT_FALSE(is_device_name(file)) << file;
}

}  // namespace
}  // namespace console
