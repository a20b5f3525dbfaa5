#include "console/directory_check.h"

#include <gtest/gtest.h>

#include "console/failure.h"
#include "testing/console_files.h"

namespace console {
namespace {

class DirectoryCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memory.files.make_folders("/c/TEMP");
    memory.files.make_folders("/c/UPLOADS");
    memory.files.make_folders("/c/EMPTY");
    memory.files.put("/c/UPLOADS/A.TXT", "abc");
    memory.files.working = "/c/TEMP";
  }
  UsingMemoryFiles memory;
};

TEST_F(DirectoryCheckTest, NamesAnExistingDirectoryOrGivesTheErrorOfThePath) {
  struct Case {
    const char* name;
    int error;
  };
  for (const Case& c : {
           Case{"C:\\UPLOADS", 0}, Case{"c:\\uploads\\", 0},
           Case{"C:\\EMPTY", 0},          // a folder without files is still one
           Case{"C:\\", 0}, Case{"", 0},  // the current directory
           Case{"..\\UPLOADS", 0}, Case{"C:\\UPLAODS", error::path_not_found},
           Case{"C:\\UPLOADS\\A.TXT", error::path_not_found},  // a file
           Case{"C:\\UPLOADS\\*.*", error::path_not_found},    // a pattern
           Case{"NUL", error::path_not_found},                 // a device
       }) {
    EXPECT_EQ(directory_error(c.name), c.error) << c.name;
  }
}

TEST_F(DirectoryCheckTest, GivesTheSizeOfAnOrdinaryFileOnly) {
  EXPECT_EQ(file_size("C:\\UPLOADS\\A.TXT"), 3);
  EXPECT_EQ(file_size("..\\uploads\\a.txt"), 3);
  EXPECT_FALSE(file_size("C:\\UPLOADS\\B.TXT"));
  EXPECT_FALSE(file_size("C:\\UPLOADS"));
  EXPECT_FALSE(file_size("C:\\UPLOADS\\*.TXT"));
}

}  // namespace
}  // namespace console
