#include "dosfs/area_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "dosfs/known_folders.h"
#include "dosfs/names_known.h"
#include "testing/memory_host_files.h"

namespace dosfs {

namespace {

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
  // Each area a folder of its own, its time long before the reads.
  test_support::MemoryHostFiles host;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::filesystem::path area = "/m/area" + std::to_string(i);
    for (const std::string& name : c.names) host.files.put(area / name, "");
    std::shared_ptr<const AreaKind> kind = area_kind(area);
    ASSERT_NE(kind, nullptr) << c.names.front();
    EXPECT_EQ(kind->only_upper, c.only_upper) << c.names.front();
    EXPECT_EQ(kind->lower_known, c.lower_known) << c.names.front();
    EXPECT_EQ(kind->lower_names, c.lower) << c.names.front();
    std::optional<std::vector<std::string>> spellings =
        known_spellings(platform::folder_stamp(host.files.stat(area).value), "README.TXT");
    ASSERT_EQ(spellings.has_value(), c.lower_known) << c.names.front();
    if (spellings) {
      EXPECT_EQ(*spellings, (c.lower.empty() ? std::vector<std::string>{"README.TXT"}
                                             : std::vector<std::string>{"README.TXT", "readme.txt"}));
    }
  }
  EXPECT_EQ(area_kind("/m/area0/OLD1.TXT"), nullptr);  // no folder
  EXPECT_EQ(area_kind("/m/missing"), nullptr);
}

// What a command is handed of an area comes back as it went, lower names and all, and counts only
// while the area keeps the time it had.
TEST(AreaKinds, AKindHandedOnIsTheKindSent) {
  test_support::MemoryHostFiles host;
  host.files.put("/m/area/readme.txt", "");
  const platform::FolderStamp folder = platform::folder_stamp(host.files.stat("/m/area").value);
  AreaKind sent{false, true, {"Game.Zip", "readme.txt"}};
  take_names_known({platform::ReportRecord{"other", {"1"}}, area_record(folder, sent)});
  const KnownFolder* known = known_folder(folder);
  ASSERT_NE(known, nullptr);
  ASSERT_NE(known->kind, nullptr);
  EXPECT_EQ(known->kind->lower_names, sent.lower_names);
  EXPECT_TRUE(known->kind->lower_known);
  EXPECT_FALSE(known->kind->only_upper);
  platform::FolderStamp later = folder;
  later.modified.tv_nsec = (later.modified.tv_nsec + 1) % 1'000'000'000;
  EXPECT_EQ(known_folder(later), nullptr);
}

}  // namespace
}  // namespace dosfs
