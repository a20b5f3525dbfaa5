#include "quilldock/file_review.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/channels.h"
#include "console/commands.h"
#include "console/environment.h"
#include "quilldock/program_values.h"
#include "testing/memory_drives.h"

namespace quilldock {
namespace {

using platform::ReportRecord;

const std::string upload = "/c/UPLOADS/NEWGAME.TXT";
const std::string copy = "/d/GAMES/NEWGAME.TXT";

// What the COPY of the upload does and reports, as the interpreter would: our interpreter's
// records end with "end"; one not ours reports nothing at all.
struct CopyCase {
  const char* name;
  std::optional<ReportRecord> reported;  // the copy record; nothing from an interpreter not ours
  bool copy_appears;                     // the destination holds the upload's bytes afterwards
  bool work_line;                        // the review writes the file's work-file line
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class ReviewOnMemory : public ::testing::TestWithParam<CopyCase> {};

// The review takes COPY's word for what it did; only without a word does it look at the
// destination, and then a file there of the upload's size counts as the copy.
TEST_P(ReviewOnMemory, JudgesTheCopyByWhatCopyReported) {
  const CopyCase& c = GetParam();
  test_support::FakeEnvironment environment;
  test_support::MemoryDrives drives(environment);
  test_support::MemoryFileService& files = drives.files();
  files.put(upload, "a new game\r\n");
  files.put("/c/TEMP/FILES.BBS", "NEWGAME.TXT\r\n");
  files.make_folders("/d/GAMES");
  // Add it, to D:\GAMES, area 1, no cost.
  environment.in = "Y\r\nD:\\GAMES\r\n1\r\nN\r\n";
  environment.starter.report = [&](const platform::ProgramCall& call) {
    std::vector<ReportRecord> records;
    const bool is_copy = call.arguments.size() == 2 && call.arguments[1].starts_with("COPY ");
    if (is_copy && c.copy_appears) files.put(copy, files.bytes_of(upload));
    if (!c.reported) return records;
    if (is_copy) records.push_back(*c.reported);
    records.push_back({"end", {}});
    return records;
  };
  console::UsingEnvironment using_it(environment);
  program_values().source_directory = "C:\\UPLOADS";
  // The listing's DIR, as the run starts with, tells whether the interpreter reports.
  console::run_command("DIR C:\\UPLOADS");

  review_files();
  console::close_all();

  const std::string work = files.bytes_of("/c/TEMP/WORKFILE.DAT");
  if (c.work_line) {
    EXPECT_TRUE(work.starts_with("NEWGAME.TXT   D:\\GAMES")) << work;
    EXPECT_EQ(environment.out.find("File not copied"), std::string::npos) << environment.out;
  } else {
    EXPECT_EQ(work, "");
    EXPECT_NE(environment.out.find("File not copied: no work-file line"), std::string::npos)
        << environment.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, ReviewOnMemory,
    ::testing::Values(
        CopyCase{"Copied", ReportRecord{"copy", {"copied", "/d/GAMES/NEWGAME.TXT", "new", "NEWGAME.TXT"}},
                 true, true},
        // The source folder as destination: COPY refuses, and the upload itself is there with its size.
        CopyCase{"OntoItself", ReportRecord{"copy", {"refused"}}, true, false},
        CopyCase{"ReportedCopiedWhateverTheDestinationShows",
                 ReportRecord{"copy", {"copied", "/d/GAMES/NEWGAME.TXT", "new", "NEWGAME.TXT"}}, false, true},
        CopyCase{"NotOursAndTheCopyIsThere", std::nullopt, true, true},
        CopyCase{"NotOursAndNoCopy", std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilldock
