#include "quilldock/run_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "console/environment.h"
#include "quilldock/journal_store.h"
#include "quilldock/run_journal.h"
#include "testing/fake_environment.h"

namespace quilldock {
namespace {

// The journal of one run that added two files, one under an alias, and costed the first.
void journal_one_run(test_support::MemoryFileService& files) {
  std::optional<StoredRun> run = make_run_folder(*journal_folder());
  ASSERT_TRUE(run);
  JournalFile steps;
  ASSERT_TRUE(steps.open(run->steps_file()));
  for (const JournalRecord& record : std::vector<JournalRecord>{
           {"run", {"1", "1798761600", "2026-12-20", "14:05"}},
           {"source", {"C:\\UPLOADS"}},
           {"copy-intended", {"1", "NEWGAME.ZIP", "D:\\GAMES", "1", "/srv/c/UPLOADS/newgame.zip"}},
           {"copy-done", {"1", "unknown"}},
           {"cost", {"1", "NEWGAME.ZIP", " 5", "16", "unknown"}},
           {"copy-intended", {"2", "LONGNA~1.ZIP", "D:\\TOOLS", "2", "/srv/c/UPLOADS/Long Name 2024.zip"}},
           {"copy-done", {"2", "unknown"}},
           {"copy-intended", {"3", "NOTMADE.ZIP", "D:\\GAMES", "1", "/srv/c/UPLOADS/NOTMADE.ZIP"}},
           {"copy-failed", {"3"}},
           {"end", {"0"}},
       })
    ASSERT_TRUE(steps.append(record));
  files.put(run->folder / "kept-listing", "0123456789");
}

struct HistoryCase {
  const char* name;
  std::function<void(test_support::MemoryFileService&)> journal;
  int status;
  std::string lines;  // the listing, with {JOURNAL} for the journal folder and {BYTES} for its files' bytes
};

void PrintTo(const HistoryCase& c, std::ostream* out) { *out << c.name; }

class HistoryOnMemory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryOnMemory, ListsTheRunsOrSaysWhyNot) {
  const HistoryCase& c = GetParam();
  test_support::FakeEnvironment environment;
  console::UsingEnvironment using_it(environment);
  environment.host_files.make_folders(*journal_folder());
  c.journal(environment.host_files);
  std::string expected = c.lines;
  const std::string journal = journal_folder()->string();
  std::uint64_t bytes = 0;
  for (const auto& [path, node] : environment.host_files.entries)
    if (!node->folder && path.string().starts_with(journal + "/")) bytes += node->bytes.size();
  for (auto [name, value] : {std::pair<std::string, std::string>{"{JOURNAL}", journal},
                             std::pair<std::string, std::string>{"{BYTES}", std::to_string(bytes)}})
    for (std::size_t at; (at = expected.find(name)) != std::string::npos;)
      expected.replace(at, name.size(), value);
  std::string text;
  EXPECT_EQ(run_history(text), c.status);
  EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, HistoryOnMemory,
    ::testing::Values(
        HistoryCase{"Empty", [](auto&) {}, 0,
                    "No run in the journal.\nThe journal {JOURNAL} holds 0 runs in {BYTES} bytes; it keeps "
                    "the newest 30.\n"},
        HistoryCase{"OneRun", journal_one_run, 0,
                    "Run 1  2026-12-20 14:05  from C:\\UPLOADS  ended normally, not taken back\n"
                    "  NEWGAME.ZIP  to D:\\GAMES, area1, cost 5\n"
                    "  LONGNA~1.ZIP to D:\\TOOLS, area2\n"
                    "  = Long Name 2024.zip\n"
                    "The journal {JOURNAL} holds 1 run in {BYTES} bytes; it keeps the newest 30.\n"},
        HistoryCase{
            "WritableByOthers",
            [](auto& files) {
              journal_one_run(files);
              files.at(*journal_folder()).permissions = 0777;
            },
            1,
            "The journal is not this user's own: {JOURNAL} may be written by others than its owner; it "
            "is not read.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quilldock
