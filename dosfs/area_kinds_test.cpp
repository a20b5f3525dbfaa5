#include "dosfs/area_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "dosfs/names_known.h"
#include "testing/scratch_folder.h"

namespace dosfs {

namespace {

using test_support::ScratchFolder;

// An area's kind, read once: upper-case 8.3 names only or not, and its 8.3 names that are not in
// upper case, which are all that an 8.3 name's other spellings can be; past a bound they are not
// kept, and every spelling is then the host's to tell.
TEST(AreaKinds, AnAreaIsReadForItsLowerNames) {
  struct Case {
    std::vector<std::string> names;
    bool only_upper;
    bool lower_known;
    std::vector<std::string> lower;
  };
  std::vector<std::string> many_lower;
  for (std::size_t i = 0; i <= most_lower_names; ++i) many_lower.push_back("f" + std::to_string(i) + ".txt");
  const std::vector<Case> cases = {
      {{"OLD1.TXT", "OLD2.TXT"}, true, true, {}},
      {{"OLD1.TXT", "an-earlier-file.txt"}, false, true, {}},
      {{"readme.txt", "OLD1.TXT", "Game.Zip", "a-long-name.txt"}, false, true, {"Game.Zip", "readme.txt"}},
      {many_lower, false, false, {}},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    for (const std::string& name : c.names) scratch.file("area/" + name);
    const AreaKind* kind = area_kind(scratch.path() / "area");
    ASSERT_NE(kind, nullptr) << c.names.front();
    EXPECT_EQ(kind->only_upper, c.only_upper) << c.names.front();
    EXPECT_EQ(kind->lower_known, c.lower_known) << c.names.front();
    EXPECT_EQ(kind->lower_names, c.lower) << c.names.front();
    if (kind->lower_known) {
      EXPECT_EQ(*spellings_in_area(*kind, "README.TXT"),
                (c.lower.empty() ? std::vector<std::string>{"README.TXT"}
                                 : std::vector<std::string>{"README.TXT", "readme.txt"}));
    }
  }
}

// What a command is handed of an area comes back as it went, lower names and all, and counts only
// while the area keeps the time it had.
TEST(AreaKinds, AKindHandedOnIsTheKindSent) {
  ScratchFolder scratch;
  scratch.file("area/readme.txt");
  platform::Result<platform::HostEntry> stated = platform::host_file_service().stat(scratch.path() / "area");
  ASSERT_TRUE(stated.ok());
  const platform::FolderStamp folder = folder_stamp(stated.value);
  AreaKind sent{folder, false, true, {"Game.Zip", "readme.txt"}};
  take_names_known({platform::ReportRecord{"other", {"1"}}, area_record(sent)});
  const AreaKind* known = known_area_kind(folder);
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->lower_names, sent.lower_names);
  EXPECT_TRUE(known->lower_known);
  platform::FolderStamp later = folder;
  later.modified.tv_nsec = (later.modified.tv_nsec + 1) % 1'000'000'000;
  EXPECT_EQ(known_area_kind(later), nullptr);
}

}  // namespace
}  // namespace dosfs
