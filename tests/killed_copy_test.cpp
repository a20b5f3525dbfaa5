// A COPY that dies half way (killed, or ended by the host) leaves nothing in the destination
// folder: the copy has no name until it is whole, and a file it was to replace stays as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "testing/built_programs.h"
#include "tests/scripted_run.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(KilledCopy, LeavesNoEntryInTheFolderAndTheFileItWasToReplaceAsItWas) {
  // The interpreter dies at its first write past 64 KiB of the 1 MiB copy: in the middle of the
  // copy, at the same point on every run, with none of its own clean-up done.
  constexpr rlim_t limit = 64 * 1024;
  const std::string big(1 << 20, 'b');
  const std::string earlier = "the copy of an earlier day\r\n";
  for (bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "over an existing file" : "into an empty folder");
    TempDrives drives;
    drives.write('C', "UPLOADS/BIG.ZIP", big);
    fs::path out = drives.path('D', "OUT");
    fs::create_directories(out);
    if (replacing) drives.write('D', "OUT/BIG.ZIP", earlier);
    const std::set<std::string> before = entries(out);

    test_support::ChildSettings settings;
    settings.environment = drives.environment();
    settings.file_size_limit = limit;
    settings.killed_past_file_size_limit = true;
    test_support::ChildResult killed =
        test_support::run_interpreter(drives.root('C'), "COPY C:\\UPLOADS\\BIG.ZIP D:\\OUT", settings);
    ASSERT_EQ(killed.status, 128 + SIGXFSZ) << killed.output << killed.errors;

    EXPECT_EQ(entries(out), before);
    if (replacing) {
      EXPECT_EQ(drives.read('D', "OUT/BIG.ZIP"), earlier);
    }

    // The next COPY into the folder makes the whole copy, and nothing more.
    settings.file_size_limit.reset();
    settings.killed_past_file_size_limit = false;
    test_support::ChildResult again =
        test_support::run_interpreter(drives.root('C'), "COPY C:\\UPLOADS\\BIG.ZIP D:\\OUT", settings);
    ASSERT_EQ(again.status, 0) << again.output << again.errors;
    EXPECT_EQ(entries(out), std::set<std::string>{"BIG.ZIP"});
    EXPECT_TRUE(drives.read('D', "OUT/BIG.ZIP") == big);
  }
}

}  // namespace
}  // namespace tests
