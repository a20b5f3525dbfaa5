#include "dosfs/copy_destination.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/environment_setting.h"
#include "testing/memory_host_files.h"

namespace dosfs {
namespace {

// A letters-only 8.3 name (each letter doubles its spellings) copied into an area of long names:
// once the area has been read, its holder is found in as many looks in an area of 10,000 names as
// in one of 100, and it is the entry spelt as the name in some case, else the name itself.
TEST(CopyDestination, ALettersOnlyNameTakesAsManyLooksInAnyAreaSize) {
  test_support::EnvironmentSetting state("XDG_STATE_HOME", "/state");  // in the memory too
  struct Case {
    std::vector<std::string> spellings_there;
    std::string target;
  };
  const std::vector<Case> cases = {
      {{}, "GAAAAAAB.TXT"},
      {{"gaaaaaab.txt"}, "gaaaaaab.txt"},
      {{"GAAAAAAB.TXT", "gaaaaaab.txt"}, "GAAAAAAB.TXT"},
      {{"gAAAAAAb.txt", "gaaaaaab.txt"}, "gAAAAAAb.txt"},
  };
  for (const Case& c : cases) {
    std::vector<int> looks;
    for (int files : {100, 10'000}) {
      SCOPED_TRACE(c.target + " among " + std::to_string(files));
      test_support::MemoryHostFiles memory;
      test_support::MemoryFileService& host = memory.files;
      host.put("/m/UPLOADS/GAAAAAAB.TXT", "");
      char name[64];
      for (int i = 1; i <= files; ++i) {
        std::snprintf(name, sizeof name, "/m/AREA/an-earlier-file-number-%06d.txt", i);
        host.put(name, "");
      }
      for (const std::string& spelling : c.spellings_there) host.put("/m/AREA/" + spelling, "");
      Resolution area;
      area.status = Resolve::found;
      area.host = "/m/AREA";
      copy_destination("/m/UPLOADS/GAAAAAAB.TXT", area, "");  // reads the area once
      host.states = 0;
      CopyDestination copy = copy_destination("/m/UPLOADS/GAAAAAAB.TXT", area, "");
      looks.push_back(host.states);
      EXPECT_EQ(copy.refusal, "");
      EXPECT_EQ(copy.dos_name, "GAAAAAAB.TXT");
      EXPECT_EQ(copy.target, "/m/AREA/" + c.target);
    }
    EXPECT_EQ(looks[0], looks[1]) << c.target;
    EXPECT_LT(looks[1], 16) << c.target;
  }
}

}  // namespace
}  // namespace dosfs
