#include "dosfs/kept_dos_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dosfs/host_files.h"
#include "testing/crashing_file_service.h"
#include "testing/environment_setting.h"
#include "testing/memory_file_service.h"

namespace dosfs {
namespace {

namespace fs = std::filesystem;
using platform::Known;
using test_support::CrashingFileService;
using test_support::MemoryFileService;

// Host name and alias, in host-name order.
using AliasTable = std::vector<std::pair<std::string, std::string>>;

// `count` long host names in host-name order, each keeping an alias that begins with `letter`:
// tables of tens of KiB, written in several pieces and read a few blocks at a time.
AliasTable many_aliases(char letter, int count) {
  AliasTable table;
  for (int i = 0; i < count; ++i) {
    char host[64], alias[16];
    std::snprintf(host, sizeof host, "upload-of-the-nightly-feed-number-%05d.zip", i);
    std::snprintf(alias, sizeof alias, "%c%05d~1", letter, i);
    table.emplace_back(host, alias);
  }
  return table;
}

// The kept tables of one folder, read and written through the file service in memory.
class KeptTablesInMemory : public ::testing::Test {
 protected:
  KeptTablesInMemory() {
    use_host_files(&memory);
    make_folders(memory);
  }
  ~KeptTablesInMemory() override { use_host_files(nullptr); }

  // The folders whose tables the tests keep: a table is kept by the folder's real path.
  void make_folders(MemoryFileService& files) const {
    files.make_folders(folder);
    files.make_folders("/bbs/other");
  }

  // Replaces the folder's table by these aliases, as a process that named the folder does.
  void write_table(const AliasTable& table) {
    auto kept = KeptDosNames::open(folder, device, inode);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->write({table.size(), [&](std::size_t i) {
                               return KeptAlias{table[i].first, table[i].second};
                             }}));
  }

  // The alias that the table keeps now for each host name of `hosts` ("" for none).
  std::vector<std::string> kept_for(const AliasTable& hosts) {
    std::vector<std::string> aliases;
    auto kept = KeptDosNames::open(folder, device, inode);
    if (!kept) return aliases;
    for (const auto& [host, alias] : hosts)
      aliases.emplace_back(kept->aliases().alias_for(host).value_or(""));
    return aliases;
  }

  static std::vector<std::string> aliases_of(const AliasTable& table) {
    std::vector<std::string> aliases;
    for (const auto& [host, alias] : table) aliases.push_back(alias);
    return aliases;
  }

  MemoryFileService memory;
  test_support::EnvironmentSetting state{"XDG_STATE_HOME", "/state"};
  const fs::path folder = "/bbs/up";
  static constexpr std::uint64_t device = 1, inode = 0x4d;
  const fs::path names = "/state/quilldock/names";
};

// A folder's table is held locked from its open to the end of the object, so that two processes
// never give out one alias twice: another open of it waits (the service in memory, which cannot
// wait, refuses it), another folder's is not held off, and the lock goes with the object.
TEST_F(KeptTablesInMemory, AnOpenTableHoldsItsLockUntilItGoes) {
  auto first = KeptDosNames::open(folder, device, inode);
  ASSERT_TRUE(first);
  EXPECT_FALSE(KeptDosNames::open(folder, device, inode));
  EXPECT_TRUE(KeptDosNames::open("/bbs/other", device, inode + 1));
  ASSERT_TRUE(memory.has(names / "1-4d.lock"));
  EXPECT_EQ(memory.at(names / "1-4d.lock").permissions, 0600u);
  first.reset();
  EXPECT_TRUE(KeptDosNames::open(folder, device, inode));
}

// A run killed anywhere while it replaces a table (its folder made, the new file begun, each of
// its pieces written, the rename) leaves the table it replaced or the new one, whole: never an
// empty or a cut table, which would let newcomers take the aliases it kept. The next writer
// writes over what the killed one left.
TEST_F(KeptTablesInMemory, AKillWhileATableIsReplacedLeavesTheOldTableOrTheNew) {
  const AliasTable before = many_aliases('B', 3000), after = many_aliases('A', 3000);
  int kill_at = 1;
  for (;; ++kill_at) {
    MemoryFileService files;
    make_folders(files);
    use_host_files(&files);
    write_table(before);
    CrashingFileService crashing(files, kill_at);
    use_host_files(&crashing);
    bool killed = false;
    try {
      write_table(after);
    } catch (const CrashingFileService::Crash&) {
      killed = true;
    }
    use_host_files(&files);
    const std::vector<std::string> now = kept_for(before);
    if (!killed) {
      EXPECT_EQ(now, aliases_of(after));
      break;
    }
    EXPECT_TRUE(now == aliases_of(before) || now == aliases_of(after)) << "killed at change " << kill_at;
    write_table(after);
    EXPECT_EQ(kept_for(before), aliases_of(after)) << "written after a kill at change " << kill_at;
  }
  EXPECT_GE(kill_at, 5);  // the table was written in more than one piece
}

// A lookup by key reads the table that it opened, whole, when another process replaces the table
// meanwhile (a large table is read a few blocks at a time, the rest later); a lookup made after
// reads the new one.
TEST_F(KeptTablesInMemory, AnIndexReadsTheTableItOpenedWhenAnotherReplacesIt) {
  const AliasTable before = many_aliases('B', 3000);
  write_table(before);
  KeptAliasIndex opened(folder, device, inode);
  ASSERT_EQ(opened.alias_kept_by(before[0].first).name, before[0].second);
  const AliasTable after = many_aliases('A', 2000);  // a table of another layout
  write_table(after);
  for (std::size_t i = 0; i < before.size(); i += 97) {
    Lookup alias = opened.alias_kept_by(before[i].first);
    EXPECT_EQ(alias.known, Known::found) << before[i].first;
    EXPECT_EQ(alias.name, before[i].second);
    Lookup host = opened.host_keeping(before[i].second);
    EXPECT_EQ(host.known, Known::found) << before[i].second;
    EXPECT_EQ(host.name, before[i].first);
  }
  KeptAliasIndex fresh(folder, device, inode);
  EXPECT_EQ(fresh.alias_kept_by(before[5].first).name, after[5].second);
  EXPECT_EQ(fresh.host_keeping(before[5].second).known, Known::none);
}

}  // namespace
}  // namespace dosfs
