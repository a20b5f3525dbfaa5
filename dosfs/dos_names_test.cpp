#include "dosfs/dos_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "dosfs/area_kinds.h"
#include "dosfs/kept_dos_names.h"
#include "platform/ascii.h"
#include "testing/environment_setting.h"
#include "testing/files.h"
#include "testing/memory_host_files.h"
#include "testing/scratch_folder.h"

namespace dosfs {
using platform::Known;

namespace {

using test_support::ScratchFolder;

// The host name of the entry with this DOS name, case-blind.
std::optional<std::string> host_name_for(const std::filesystem::path& host_directory,
                                         std::string_view dos_name) {
  const NamedEntry* entry = dos_name_table(host_directory)->find_dos(dos_name);
  if (entry == nullptr) return std::nullopt;
  return entry->host_name;
}

// DOS names by host name for a directory of the given host names.
std::map<std::string, std::string> names_for(std::vector<std::string> host_names) {
  std::vector<NamedEntry> entries;
  for (auto& name : host_names) entries.push_back(NamedEntry{name, "", false});
  DosNameTable table(std::move(entries));
  std::map<std::string, std::string> out;
  for (auto& entry : table.entries()) out[entry.host_name] = entry.dos_name;
  return out;
}

// Writes these aliases as a folder's kept table, as they are: even contradictory ones, as only a
// damaged table would hold.
void write_kept(const std::filesystem::path& folder, const KeptAliases& kept) {
  std::vector<KeptAlias> by_host;
  for (const auto& [host, alias] : kept) by_host.push_back({host, alias});
  std::sort(by_host.begin(), by_host.end(),
            [](const KeptAlias& a, const KeptAlias& b) { return a.host < b.host; });
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  KeptDosNames::open(folder, status.st_dev, status.st_ino)->write({by_host.size(), [&](std::size_t i) {
                                                                     return by_host[i];
                                                                   }});
}

TEST(ShortName, TellsValidEightThreeNames) {
  struct Case {
    const char* name;
    bool short_name;
  } cases[] = {
      {"readme.txt", true},
      {"README.TXT", true},
      {"A", true},
      {"ABCDEFGH.IJK", true},
      {"ok~1.zip", true},
      {"{x}-#1.$$$", true},
      {"ABCDEFGHI", false},
      {"abc.defg", false},
      {"a.b.c", false},
      {".profile", false},
      {"name.", false},
      {"na me.txt", false},
      {"a+b.txt", false},
      {"a,b", false},
      {"\xC4"
       "BC.TXT",
       false},
      {"", false},
      {".", false},
      {"x[1].txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_short_name(c.name), c.short_name) << c.name;
}

TEST(DosNames, PlainNamesAndAliases) {
  struct Case {
    std::vector<std::string> directory;
    std::string host;
    std::string dos;
  } cases[] = {
      {{"readme.txt"}, "readme.txt", "README.TXT"},
      {{"newgame-deluxe-v2.zip"}, "newgame-deluxe-v2.zip", "NEWGAM~1.ZIP"},
      {{"report.html"}, "report.html", "REPORT~1.HTM"},
      {{"archive.tar.gz"}, "archive.tar.gz", "ARCHIV~1.GZ"},
      {{".bashrc"}, ".bashrc", "BASHRC~1"},
      {{"my file.txt"}, "my file.txt", "MYFILE~1.TXT"},
      {{"\xff\xfe.txt"}, "\xff\xfe.txt", "~1.TXT"},
      {{"name."}, "name.", "NAME~1"},
      // The name that sorts first keeps the plain name; the other differs only in case.
      {{"readme.txt", "README.TXT"}, "README.TXT", "README.TXT"},
      {{"readme.txt", "README.TXT"}, "readme.txt", "README~1.TXT"},
      // An alias never takes a name that another entry holds as its own.
      {{"newgame-deluxe.zip", "NEWGAM~1.ZIP"}, "NEWGAM~1.ZIP", "NEWGAM~1.ZIP"},
      {{"newgame-deluxe.zip", "NEWGAM~1.ZIP"}, "newgame-deluxe.zip", "NEWGAM~2.ZIP"},
      {{"longfilename-beta.txt", "longfilename-alpha.txt"}, "longfilename-alpha.txt", "LONGFI~1.TXT"},
      {{"longfilename-beta.txt", "longfilename-alpha.txt"}, "longfilename-beta.txt", "LONGFI~2.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(names_for(c.directory)[c.host], c.dos) << c.host;
}

TEST(DosNames, LongerNumbersTakeLettersAway) {
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i)
    names.push_back("newgame-" +
                    std::string(i < 10    ? "00"
                                : i < 100 ? "0"
                                          : "") +
                    std::to_string(i) + ".zip");
  auto dos = names_for(names);
  EXPECT_EQ(dos["newgame-000.zip"], "NEWGAM~1.ZIP");
  EXPECT_EQ(dos["newgame-008.zip"], "NEWGAM~9.ZIP");
  EXPECT_EQ(dos["newgame-009.zip"], "NEWGA~10.ZIP");
  EXPECT_EQ(dos["newgame-098.zip"], "NEWGA~99.ZIP");
  EXPECT_EQ(dos["newgame-099.zip"], "NEWG~100.ZIP");
}

TEST(DosNames, AFunctionOfTheEntriesAloneWhateverTheirOrder) {
  std::vector<std::string> names = {
      "Zeta-long-name.txt",  "alpha-long-name.txt", "ALPHA-long-name.txt", "b.txt", "B.TXT",
      "alpha-long-name.text"};
  auto expected = names_for(names);
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::shuffle(names.begin(), names.end(), random);
    EXPECT_EQ(names_for(names), expected);
  }
}

// Names of any bytes Linux allows, colliding case-blind and differing only late, up to 255 bytes.
std::vector<std::string> hostile_names() {
  std::mt19937 random(42);
  std::set<std::string> names;
  std::string long_stem(250, 'x');
  for (char c = 'a'; c <= 'e'; ++c) {
    names.insert(long_stem + c + ".zip");                     // 255 bytes, differing at byte 251
    names.insert("samestart-" + std::string(1, c) + ".txt");  // differing past the 8th
  }
  for (const char* name : {"readme.txt", "README.TXT", "ReadMe.Txt", "FILE_ID.DIZ", "file_id.diz"})
    names.insert(name);
  std::uniform_int_distribution<int> length(1, 255), byte(1, 255);
  while (names.size() < 3000) {
    std::string name(static_cast<std::size_t>(length(random)), 'a');
    for (char& c : name) {
      do c = static_cast<char>(byte(random));
      while (c == '/');
    }
    if (name != "." && name != "..") names.insert(name);
  }
  return {names.begin(), names.end()};
}

TEST(DosNames, AliasesAreUniqueShortAndResolveBack) {
  std::vector<NamedEntry> entries;
  for (auto& name : hostile_names()) entries.push_back(NamedEntry{name, "", false});
  DosNameTable table(std::move(entries));
  std::set<std::string> seen;
  for (const NamedEntry& entry : table.entries()) {
    ASSERT_FALSE(entry.dos_name.empty()) << entry.host_name;
    EXPECT_TRUE(seen.insert(entry.dos_name).second) << entry.dos_name;
    EXPECT_TRUE(is_short_name(entry.dos_name)) << entry.dos_name;
    EXPECT_EQ(entry.dos_name, platform::upper_ascii(entry.dos_name));
    const NamedEntry* back = table.find_dos(entry.dos_name);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->host_name, entry.host_name);
    EXPECT_EQ(table.find_host(entry.host_name), back);
  }
  const NamedEntry* lower = table.find_dos("file_id.diz");
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->host_name, "FILE_ID.DIZ");
}

TEST(DosNames, DirectoryOfARealFolder) {
  ScratchFolder scratch;
  scratch.file("readme.txt", "hello");
  scratch.file("newgame-deluxe-v2.zip", std::string(1000, 'z'));
  scratch.file(".hidden", "x");
  scratch.folder("Uploads");

  struct Listed {
    std::string host_name;
    bool directory = false;
    off_t size = 0;
    timespec modified{};
  };
  std::map<std::string, Listed> by_dos;
  std::vector<std::string> in_order;
  list_dos_entries(
      scratch.path(), [](const NamedEntry&) { return true; },
      [&](const NamedEntry& named, const platform::HostEntry* status) {
        ASSERT_NE(status, nullptr) << named.host_name;
        by_dos[named.dos_name] = {named.host_name, named.directory, static_cast<off_t>(status->stamp.size),
                                  platform::timespec_of(status->stamp.modified_ns)};
        in_order.push_back(named.dos_name);
      });
  ASSERT_EQ(by_dos.size(), 4u);
  EXPECT_EQ(by_dos["README.TXT"].size, 5);
  EXPECT_FALSE(by_dos["README.TXT"].directory);
  EXPECT_EQ(by_dos["NEWGAM~1.ZIP"].host_name, "newgame-deluxe-v2.zip");
  EXPECT_EQ(by_dos["NEWGAM~1.ZIP"].size, 1000);
  EXPECT_TRUE(by_dos["UPLOADS"].directory);
  EXPECT_EQ(by_dos["HIDDEN~1"].host_name, ".hidden");
  struct stat readme {};
  ASSERT_EQ(::stat((scratch.path() / "readme.txt").c_str(), &readme), 0);
  EXPECT_EQ(by_dos["README.TXT"].modified.tv_sec, readme.st_mtim.tv_sec);
  // In host-name order; an entry turned down is left out.
  EXPECT_EQ(in_order, (std::vector<std::string>{"HIDDEN~1", "UPLOADS", "NEWGAM~1.ZIP", "README.TXT"}));
  std::vector<std::string> taken;
  list_dos_entries(
      scratch.path(), [](const NamedEntry& named) { return !named.directory; },
      [&](const NamedEntry& named, const platform::HostEntry*) { taken.push_back(named.dos_name); });
  EXPECT_EQ(taken, (std::vector<std::string>{"HIDDEN~1", "NEWGAM~1.ZIP", "README.TXT"}));
}

TEST(DosNames, KeptTableIsUsedAgainUntilTheFolderChanges) {
  ScratchFolder scratch;
  scratch.file("one-long-name.txt");
  // An old folder: its time cannot be shared by a change made after the read.
  timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, scratch.path().c_str(), old_times, 0), 0);
  auto first = dos_name_table(scratch.path());
  EXPECT_EQ(dos_name_table(scratch.path()), first);

  scratch.file("two-long-name.txt");
  auto second = dos_name_table(scratch.path());
  EXPECT_NE(second, first);
  EXPECT_NE(second->find_dos("TWO-LO~1.TXT"), nullptr);
  EXPECT_EQ(second->find_dos("ONE-LO~1.TXT")->host_name, "one-long-name.txt");
}

TEST(DosNames, AFreshlyChangedFolderIsReadAgain) {
  ScratchFolder scratch;
  scratch.file("a.txt");
  auto first = dos_name_table(scratch.path());
  // A second change within the same clock tick leaves the folder's time as it was.
  timespec times[2];
  struct stat status {};
  ASSERT_EQ(::stat(scratch.path().c_str(), &status), 0);
  scratch.file("b.txt");
  times[0] = status.st_atim;
  times[1] = status.st_mtim;
  ASSERT_EQ(::utimensat(AT_FDCWD, scratch.path().c_str(), times, 0), 0);
  EXPECT_NE(dos_name_table(scratch.path())->find_dos("B.TXT"), nullptr);
}

TEST(DosNames, UnreadableFolderGivesAnEmptyTable) {
  EXPECT_TRUE(dos_name_table("/nonexistent/quilldock")->entries().empty());
  EXPECT_FALSE(host_name_for("/nonexistent/quilldock", "A.TXT"));
}

TEST(DosNames, AKeptAliasStaysWithItsFileAgainstNewcomersAndPlainNamesLikeIt) {
  struct Case {
    const char* what;
    std::vector<std::string> host_names;
    KeptAliases kept;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"a newcomer that sorts first",
       {"newgame-deluxe.zip", "newgame-alpha.zip"},
       {{"newgame-deluxe.zip", "NEWGAM~1.ZIP"}},
       {{"newgame-deluxe.zip", "NEWGAM~1.ZIP"}, {"newgame-alpha.zip", "NEWGAM~2.ZIP"}}},
      {"a newcomer spelt as the alias itself",
       {"newgame-deluxe.zip", "NEWGAM~1.ZIP"},
       {{"newgame-deluxe.zip", "NEWGAM~1.ZIP"}},
       {{"newgame-deluxe.zip", "NEWGAM~1.ZIP"}, {"NEWGAM~1.ZIP", "NEWGAM~2.ZIP"}}},
      {"the file that held the lower number is gone",
       {"newgame-deluxe.zip", "newgame-beta.zip"},
       {{"newgame-deluxe.zip", "NEWGAM~2.ZIP"}},
       {{"newgame-deluxe.zip", "NEWGAM~2.ZIP"}, {"newgame-beta.zip", "NEWGAM~1.ZIP"}}},
      {"a kept plain name (a forged table) is not used",
       {"a-long-name.txt", "README.TXT"},
       {{"a-long-name.txt", "README.TXT"}},
       {{"a-long-name.txt", "A-LONG~1.TXT"}, {"README.TXT", "README.TXT"}}},
      {"nothing kept: aliases by sorted host names",
       {"newgame-deluxe.zip", "newgame-alpha.zip"},
       {},
       {{"newgame-alpha.zip", "NEWGAM~1.ZIP"}, {"newgame-deluxe.zip", "NEWGAM~2.ZIP"}}},
  };
  for (const Case& c : cases) {
    std::vector<NamedEntry> entries;
    for (const std::string& name : c.host_names) entries.push_back(NamedEntry{name, "", false});
    DosNameTable table(std::move(entries), c.kept);
    std::map<std::string, std::string> got;
    for (const NamedEntry& entry : table.entries()) got[entry.host_name] = entry.dos_name;
    EXPECT_EQ(got, c.expected) << c.what;
    for (const auto& [host, dos] : c.expected) EXPECT_EQ(table.find_dos(dos)->host_name, host) << c.what;
  }
}

TEST(DosNames, AliasesAreKeptBetweenProcessesInTheStateFolder) {
  ScratchFolder scratch;
  ScratchFolder state;
  test_support::EnvironmentSetting kept_in("XDG_STATE_HOME", state.path().string());
  std::filesystem::create_directory(scratch.path() / "up");
  scratch.file("up/newgame-deluxe.zip");
  EXPECT_EQ(host_name_for(scratch.path() / "up", "NEWGAM~1.ZIP"), "newgame-deluxe.zip");
  scratch.file("up/newgame-alpha.zip");
  // Another process: nothing of this one's own tables.
  forget_dos_name_table(scratch.path() / "up");
  EXPECT_EQ(host_name_for(scratch.path() / "up", "NEWGAM~1.ZIP"), "newgame-deluxe.zip");
  EXPECT_EQ(host_name_for(scratch.path() / "up", "NEWGAM~2.ZIP"), "newgame-alpha.zip");
  // A folder of plain names writes no table at all.
  std::filesystem::create_directory(scratch.path() / "plain");
  scratch.file("plain/README.TXT");
  EXPECT_EQ(host_name_for(scratch.path() / "plain", "README.TXT"), "README.TXT");
  std::size_t tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(state.path() / "quilldock" / "names"))
    tables += entry.path().extension() != ".lock";
  EXPECT_EQ(tables, 1u);
}

// The holder of a plain name found by its spellings is the entry the whole table gives it, for
// folders holding random sets of its case variants beside names that need aliases.
TEST(Lookup, APlainNamesHolderIsTheWholeTables) {
  const std::vector<std::string> variants = {"F1.TXT", "F1.txt", "f1.TXT", "f1.txt", "F1.tXt", "f1.Txt"};
  // A name of too many spellings to try them all in a small folder: only the first is tried.
  const std::vector<std::string> many = {"ABCDEF.TXT", "abcdef.txt", "AbcDef.TXT"};
  const std::vector<std::string> others = {"f1-long-name.txt", "F1.TXT.bak", "F10.TXT", "G1.TXT"};
  std::mt19937 random(18);
  for (int round = 0; round < 64; ++round) {
    ScratchFolder scratch;
    // Kept tables of its own: another's, for a folder that had this one's inode number, would
    // leave the names to the whole table.
    test_support::EnvironmentSetting state("XDG_STATE_HOME", (scratch.path() / "state").string());
    std::vector<NamedEntry> entries;
    for (const auto& names : {variants, many, others}) {
      for (const std::string& name : names) {
        if (random() % 2 == 0) continue;
        if (random() % 4 == 0)
          std::filesystem::create_directory(scratch.path() / name);
        else
          scratch.file(name);
        entries.push_back(NamedEntry{name, "", false});
      }
    }
    DosNameTable table(std::move(entries));
    for (const char* dos_name : {"F1.TXT", "f1.txt", "G1.TXT", "F10.TXT", "NO.TXT", "ABCDEF.TXT"}) {
      const NamedEntry* expected = table.find_dos(dos_name);
      Lookup got = find_holder(scratch.path(), dos_name);
      if (got.known == Known::unknown && dos_name == std::string("ABCDEF.TXT")) continue;
      if (expected == nullptr) {
        EXPECT_EQ(got.known, Known::none) << dos_name << " round " << round;
      } else {
        EXPECT_EQ(got.known, Known::found) << dos_name << " round " << round;
        EXPECT_EQ(got.name, expected->host_name) << dos_name << " round " << round;
      }
    }
  }
}

// Once the area's names are known (as a copy into it learns them), a name of any number of
// spellings is told by key, and its holder is the whole table's: the area's few spellings of it
// stand for all of them.
TEST(Lookup, AnAreasKnownNamesTellANameOfManySpellings) {
  const std::vector<std::string> names = {"ABCDEFGH.TXT", "abcdefgh.txt", "AbcDefGh.TXT",
                                          "abcdefgh.TXT", "readme.txt",   "a-long-name-of-a-file.txt"};
  std::mt19937 random(26);
  for (int round = 0; round < 32; ++round) {
    ScratchFolder scratch;
    test_support::EnvironmentSetting state("XDG_STATE_HOME", (scratch.path() / "state").string());
    const std::filesystem::path folder = scratch.path() / "area";
    std::filesystem::create_directory(folder);
    std::vector<NamedEntry> entries;
    for (const std::string& name : names) {
      if (random() % 2 == 0) continue;
      scratch.file("area/" + name);
      entries.push_back(NamedEntry{name, "", false});
    }
    // Read long after its last change, as a file area is: what is known of it holds.
    timespec old_times[2] = {{1'000'000'000 + round, 0}, {1'000'000'000 + round, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), old_times, 0), 0);
    ASSERT_NE(area_kind(folder), nullptr);
    DosNameTable table(std::move(entries));
    for (const char* dos_name : {"ABCDEFGH.TXT", "README.TXT", "NO-SUCH.TXT"}) {
      SCOPED_TRACE(std::string(dos_name) + " round " + std::to_string(round));
      const NamedEntry* expected = table.find_dos(dos_name);
      Lookup got = find_holder(folder, dos_name);
      ASSERT_NE(got.known, Known::unknown);
      EXPECT_EQ(got.known, expected != nullptr ? Known::found : Known::none);
      if (expected != nullptr) {
        EXPECT_EQ(got.name, expected->host_name);
      }
    }
  }
}

// Names that are no 8.3 names, or that have too many spellings to try in a small folder unless
// they are spelt there as they stand, are left to the whole table.
TEST(Lookup, LeavesOtherNamesToTheTable) {
  ScratchFolder scratch;
  test_support::EnvironmentSetting no_state("XDG_STATE_HOME", (scratch.path() / "no-state").string());
  scratch.file("newgam~1.zip");
  scratch.file("abcdefgh.ijk");
  scratch.file("ABCDEFGH.IJL");
  for (const char* dos_name : {"NEWGAM~1.ZIP", "ABCDEFGH.IJK", "LONG-NAME.ZIP", "A.B.C", ""})
    EXPECT_EQ(find_holder(scratch.path(), dos_name).known, Known::unknown) << dos_name;
  EXPECT_EQ(find_holder(scratch.path() / "missing", "A.TXT").known, Known::unknown);
  Lookup as_it_stands = find_holder(scratch.path(), "ABCDEFGH.IJL");
  EXPECT_EQ(as_it_stands.known, Known::found);
  EXPECT_EQ(as_it_stands.name, "ABCDEFGH.IJL");
}

// The holder of a name, and the DOS name of an entry, found by key in the kept table, are the
// whole table's whenever the keys can tell, for random folders of long names, their aliases'
// spellings and case variants, with random kept tables (some of them contradictory, as only a
// damaged file would be). An alias that the keys find free is one that the whole table would give
// a newcomer that keeps nothing: an alias never given out.
TEST(Lookup, KeyedAnswersAreTheWholeTablesWhenTheyTell) {
  // Names of at most 5 letters, whose spellings are all tried even in a small folder.
  const std::vector<std::string> hosts = {"a1-one-01.z", "a1-one-02.z", "a1-one-03.z",
                                          "A1-ONE~1.Z",  "a1-one~1.z",  "A1-ONE.Z",
                                          "a1-one.z",    "A1-ONE~2.Z",  "rd.z"};
  const std::vector<std::string> aliases = {"A1-ONE~1.Z", "A1-ONE~2.Z", "A1-ONE~3.Z", "RD~1.Z"};
  const std::vector<std::string> asked = {"A1-ONE~1.Z", "A1-ONE~2.Z", "A1-ONE~3.Z", "A1-ONE~4.Z",
                                          "A1-ONE.Z",   "RD.Z",       "RD~1.Z"};
  std::mt19937 random(1118);
  int told = 0;
  for (int round = 0; round < 200; ++round) {
    ScratchFolder scratch;
    test_support::EnvironmentSetting state("XDG_STATE_HOME", (scratch.path() / "state").string());
    const std::filesystem::path folder = scratch.path() / "area";
    std::filesystem::create_directory(folder);
    std::vector<NamedEntry> entries;
    KeptAliases kept;
    for (const std::string& host : hosts) {
      if (random() % 3 != 0) {
        scratch.file("area/" + host);
        entries.push_back(NamedEntry{host, "", false});
      }
      // Kept aliases for files that are there and for files that are gone.
      if (random() % 3 == 0) kept[host] = aliases[random() % aliases.size()];
    }
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    if (random() % 4 != 0)
      write_kept(folder, kept);
    else
      kept.clear();
    DosNameTable table(std::vector<NamedEntry>(entries), kept);

    for (const std::string& dos_name : asked) {
      const NamedEntry* expected = table.find_dos(dos_name);
      Lookup got = find_holder(folder, dos_name);
      SCOPED_TRACE(dos_name + " round " + std::to_string(round));
      if (got.known == Known::unknown) continue;
      ++told;
      if (got.known == Known::found) {
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(got.name, expected->host_name);
      } else if (expected != nullptr) {
        // Free by key, a fresh alias in the whole table: of an entry that does not keep it (it
        // keeps nothing, or an alias that another kept first) and is not spelt as the name.
        EXPECT_NE(dos_name.find('~'), std::string::npos);
        auto own = kept.find(expected->host_name);
        EXPECT_TRUE(own == kept.end() || own->second != dos_name) << expected->host_name;
        EXPECT_NE(platform::upper_ascii(expected->host_name), dos_name);
      }
    }
    for (const NamedEntry& entry : table.entries())
      EXPECT_EQ(dos_name_of_entry(folder, entry.host_name), entry.dos_name)
          << entry.host_name << " round " << round;
  }
  EXPECT_GT(told, 500);  // the keys tell most of the time, else the test would show nothing
}

// A folder "up" with a state folder of its own, where its kept table is written by hand.
class KeptTableFolder : public ::testing::Test {
 protected:
  KeptTableFolder() { std::filesystem::create_directory(folder); }

  // Writes the folder's kept table as these bytes, as a new file in place of the last one, as
  // every table is replaced.
  void write_table(const std::string& bytes) {
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    char name[48];
    std::snprintf(name, sizeof name, "%llx-%llx", static_cast<unsigned long long>(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    std::filesystem::create_directories(scratch.path() / "state" / "quilldock" / "names");
    scratch.file("state/quilldock/names/new", bytes);
    std::filesystem::rename(scratch.path() / "state" / "quilldock" / "names" / "new",
                            scratch.path() / "state" / "quilldock" / "names" / name);
  }

  // The first line of a table's form and the folder's canonical path, ended by a NUL.
  std::string table_head(int form) const {
    return "quilldock DOS names " + std::to_string(form) + "\n" +
           std::filesystem::canonical(folder).string() + '\0';
  }

  ScratchFolder scratch;
  test_support::EnvironmentSetting state{"XDG_STATE_HOME", (scratch.path() / "state").string()};
  const std::filesystem::path folder = scratch.path() / "up";
};

// A record of a kept table: an alias and a host name, each ended by a NUL.
std::string record(const std::string& alias, const std::string& host) { return alias + '\0' + host + '\0'; }

// A table written in the earlier form, without the index, still keeps its aliases: the keys
// leave it to the whole table, which writes it anew in today's form, and then the keys tell.
TEST_F(KeptTableFolder, ATableOfTheEarlierFormIsHonouredAndWrittenAnew) {
  scratch.file("up/a1-one-bb.z");
  scratch.file("up/a1-one-aa.z");  // sorts first: without the table it would be A1-ONE~1.Z
  write_table(table_head(1) + record("A1-ONE~1.Z", "a1-one-bb.z"));

  EXPECT_EQ(find_holder(folder, "A1-ONE~1.Z").known, Known::unknown);
  EXPECT_EQ(copy_host_name(folder, "A1-ONE~1.Z"), "a1-one-bb.z");
  Lookup now = find_holder(folder, "A1-ONE~1.Z");
  EXPECT_EQ(now.known, Known::found);
  EXPECT_EQ(now.name, "a1-one-bb.z");
  EXPECT_EQ(host_name_for(folder, "A1-ONE~2.Z"), "a1-one-aa.z");
  EXPECT_EQ(dos_name_of_entry(folder, "a1-one-aa.z"), "A1-ONE~2.Z");
}

// A table of today's form whose records are in alias order, not host-name order (as the first
// tables of this form were written), is still read whole and kept to.
TEST_F(KeptTableFolder, ATableWithItsRecordsInAliasOrderIsKeptTo) {
  scratch.file("up/a1-one-aa.z");
  scratch.file("up/a1-one-bb.z");
  auto number = [](std::uint32_t n) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(n >> (8 * i) & 0xFF);
    return bytes;
  };
  // a1-one-bb.z keeps A1-ONE~1.Z and a1-one-aa.z A1-ONE~3.Z: the first record is a1-one-bb.z's.
  const std::string first = record("A1-ONE~1.Z", "a1-one-bb.z");
  const std::string second = record("A1-ONE~3.Z", "a1-one-aa.z");
  const auto second_at = static_cast<std::uint32_t>(first.size());
  write_table(table_head(2) + number(2) + number(static_cast<std::uint32_t>(first.size() + second.size())) +
              number(0) + number(second_at) +  // by alias
              number(second_at) + number(0) +  // by host name
              first + second);

  Lookup found = find_holder(folder, "A1-ONE~1.Z");
  EXPECT_EQ(found.known, Known::found);
  EXPECT_EQ(found.name, "a1-one-bb.z");
  EXPECT_EQ(host_name_for(folder, "A1-ONE~1.Z"), "a1-one-bb.z");
  EXPECT_EQ(host_name_for(folder, "A1-ONE~3.Z"), "a1-one-aa.z");
}

// An answer that a lookup remembers is for the table as it was: once another process has
// replaced the table, the next lookup reads the new one.
TEST_F(KeptTableFolder, ALookupAfterTheTableIsReplacedReadsTheNewTable) {
  scratch.file("up/a1-one-aa.z");
  scratch.file("up/a1-one-bb.z");
  ASSERT_EQ(host_name_for(folder, "A1-ONE~1.Z"), "a1-one-aa.z");  // writes the table
  ASSERT_EQ(find_holder(folder, "A1-ONE~1.Z").name, "a1-one-aa.z");
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  std::vector<KeptAlias> swapped = {{"a1-one-aa.z", "A1-ONE~2.Z"}, {"a1-one-bb.z", "A1-ONE~1.Z"}};
  KeptDosNames::open(folder, status.st_dev, status.st_ino)->write({swapped.size(), [&](std::size_t i) {
                                                                     return swapped[i];
                                                                   }});
  EXPECT_EQ(find_holder(folder, "A1-ONE~1.Z").name, "a1-one-bb.z");
  EXPECT_EQ(dos_name_of_entry(folder, "a1-one-aa.z"), "A1-ONE~2.Z");
}

// A damaged table (cut short, or any byte changed) never makes the keys name a holder other than
// the one the whole table gives from the same file.
TEST_F(KeptTableFolder, ADamagedTableNeverMisleadsTheKeys) {
  const std::vector<std::string> hosts = {"a1-one-01.z", "a1-one-02.z", "a1-one-03.z", "A1-ONE~4.Z"};
  std::vector<NamedEntry> entries;
  for (const std::string& host : hosts) {
    scratch.file("up/" + host);
    entries.push_back(NamedEntry{host, "", false});
  }
  ASSERT_EQ(host_name_for(folder, "A1-ONE~1.Z"), "a1-one-01.z");  // writes the table
  std::filesystem::path table;
  for (const auto& entry :
       std::filesystem::directory_iterator(scratch.path() / "state" / "quilldock" / "names"))
    if (entry.path().extension().empty()) table = entry.path();
  const std::string whole = test_support::read_file(table);
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);

  std::vector<std::string> damaged;
  for (std::size_t size = 0; size < whole.size(); ++size) damaged.push_back(whole.substr(0, size));
  for (std::size_t at = 0; at < whole.size(); ++at)
    for (char change : {'\x01', '\x40', '\x80'}) {
      damaged.push_back(whole);
      damaged.back()[at] ^= change;
    }
  for (const std::string& bytes : damaged) {
    write_table(bytes);
    DosNameTable expected(std::vector<NamedEntry>(entries),
                          KeptDosNames::open(folder, status.st_dev, status.st_ino)->aliases());
    for (const char* dos_name : {"A1-ONE~1.Z", "A1-ONE~2.Z", "A1-ONE~3.Z", "A1-ONE~4.Z", "A1-ONE~5.Z"}) {
      Lookup got = find_holder(folder, dos_name);
      if (got.known != Known::found) continue;
      const NamedEntry* holder = expected.find_dos(dos_name);
      ASSERT_NE(holder, nullptr) << dos_name;
      EXPECT_EQ(got.name, holder->host_name) << dos_name;
    }
  }
}

// A folder that can be stated but not listed (no read permission, a host's error) has no names to
// show, and what was kept of it stays as it was: its aliases are not given out anew, nor its empty
// view held for later.
TEST(DosNameTables, AFolderThatCannotBeListedKeepsItsAliases) {
  test_support::EnvironmentSetting state("XDG_STATE_HOME", "/state");  // in the memory too
  test_support::MemoryHostFiles host;
  using Call = test_support::MemoryFileService::Call;
  host.files.put("/area/b-long-name.zip", "");
  ASSERT_EQ(dos_name_of_entry("/area", "b-long-name.zip"), "B-LONG~1.ZIP");

  host.files.refuse(Call::list, "/area", platform::Refusal::access_denied);
  forget_dos_name_table("/area");
  EXPECT_TRUE(dos_name_table("/area")->entries().empty());
  EXPECT_EQ(copy_host_name("/area", "B-LONG~1.ZIP"), "b-long-name.zip");

  host.files.refusals.clear();
  EXPECT_EQ(dos_name_table("/area")->entries().size(), 1u);  // the empty view was not held
  host.files.put("/area/b-long-aaaa.zip", "");  // sorts first: without the kept alias it would take ~1
  EXPECT_EQ(dos_name_of_entry("/area", "b-long-name.zip"), "B-LONG~1.ZIP");
  EXPECT_EQ(dos_name_of_entry("/area", "b-long-aaaa.zip"), "B-LONG~2.ZIP");
}

}  // namespace
}  // namespace dosfs
