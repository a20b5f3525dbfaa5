// The built interpreter run as quilldock runs it, on a drive C: of its own.
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

#include "dosfs/names_known.h"
#include "platform/command_report.h"
#include "platform/program_starter.h"
#include "testing/built_programs.h"
#include "testing/files.h"
#include "testing/scratch_folder.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test_support::ChildResult;
using test_support::ChildSettings;
using test_support::read_file;
using test_support::run_interpreter;

// The time is counted in UTC, while DIR prints local time through localtime_r, so the dates in the
// expected lines also depend on the time zone the interpreter runs in.
fs::file_time_type at(sys_days day, hours hour, minutes minute) {
  return file_clock::from_sys(sys_seconds(day + hour + minute));
}

const fs::file_time_type usual_time = at(2026y / 12 / 22, 10h, 47min);

// Splits output at CR LF. A last line without its ending fails the test but is still returned, and
// the start then lands past the end of the text, which ends the loop. Empty text gives no lines; a
// lone CR LF gives one empty line.
std::vector<std::string> dos_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF: " << text.substr(start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The serial number depends on the drive's host folder, the free space on the machine.
std::vector<std::string> masked(std::vector<std::string> lines) {
  // Only a line of exactly the right shape is masked. A serial number with lower-case digits, say,
  // stays as printed and fails the comparison. The free space line loses its padding as well,
  // since its width varies with the number of digits.
  static const std::regex serial("^ Volume Serial Number is [0-9A-F]{4}-[0-9A-F]{4}$");
  static const std::regex free_space("^ +[0-9,]+ bytes free$");
  for (std::string& line : lines) {
    if (std::regex_match(line, serial)) line = " Volume Serial Number is XXXX-XXXX";
    if (std::regex_match(line, free_space)) line = "<free> bytes free";
  }
  return lines;
}

// The fallback is the folder of __FILE__ as the compiler was given it; a relative spelling is
// looked up from the test's own working directory.
fs::path golden_file(const std::string& name) {
  const char* source = std::getenv("QD_SOURCE_DIR");
  fs::path folder = source ? fs::path(source) / "shell" : fs::path(__FILE__).parent_path();
  return folder / "testdata" / (name + ".txt");
}

// Expected lines end in a plain LF, which getline removes. A CR kept in the file would stay on the
// line and make it differ from what dos_lines returns. A file that cannot be opened fails the test
// and gives no lines.
std::vector<std::string> golden_lines(const std::string& name) {
  std::ifstream file(golden_file(name));
  EXPECT_TRUE(file.is_open()) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A folder's entries whose names begin with the temporary copy's prefix.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".copy-")) found.push_back(entry.path().filename());
  return found;
}

// Drive C: with an upload folder of the usual kind, every time fixed.
class Drive : public ::testing::Test {
 protected:
  // Contents come first and times last, because making an entry changes the modification time of
  // the folder that holds it.
  void SetUp() override {
    const fs::path& c = scratch_.path();
    scratch_.file("UPLOADS/newgame.zip", std::string(12345, 'x'));
    scratch_.file("UPLOADS/TOOLS.ARJ", std::string(2048, 'a'));
    scratch_.file("UPLOADS/read.me", "read me!\r\n");
    scratch_.file("UPLOADS/README", std::string(1234567, 'r'));
    // Too long for a DOS name, so it is reached as NEWGAM~1.ZIP. Its 999 bytes of 'd' tell it
    // apart from newgame.zip, which is 12345 bytes of 'x'.
    scratch_.file("UPLOADS/newgame-deluxe-v2.zip", std::string(999, 'd'));
    scratch_.file("UPLOADS/.hidden", "not listed");
    // The literal is in two parts because a hex escape takes in every hex digit that follows:
    // joined, \x1a would also swallow the "af" of "after".
    scratch_.file("UPLOADS/FILE_ID.DIZ",
                  "Best game ever\r\n\x1a"
                  "after the end mark");
    scratch_.folder("UPLOADS/OLD");
    scratch_.folder("TEMP");
    scratch_.folder("DEST");
    for (const auto& entry : fs::recursive_directory_iterator(c))
      fs::last_write_time(entry.path(), usual_time);
    // Read as UTC, these two times print as 03-09-26 9:05p and 01-02-99 12:05a. They cover an
    // afternoon hour, the hour zero shown as 12, a padded minute and a year before 2000.
    fs::last_write_time(c / "UPLOADS/newgame-deluxe-v2.zip", at(2026y / 3 / 9, 21h, 5min));
    fs::last_write_time(c / "UPLOADS/read.me", at(1999y / 1 / 2, 0h, 5min));
    fs::last_write_time(c / "UPLOADS", usual_time);
    // The walk above visits what lies under C: but not C: itself, so the root needs its own call.
    fs::last_write_time(c, usual_time);
  }

  const fs::path& c() const { return scratch_.path(); }
  ChildResult run(const std::string& line, ChildSettings settings = {}) {
    return run_interpreter(c(), line, std::move(settings));
  }

  test_support::ScratchFolder scratch_;
};

// One command line with the status it must return. Several cases may share a name when different
// spellings must print the same lines.
struct GoldenCase {
  const char* name;  // the file of expected lines under testdata/
  const char* line;
  int status;
};

// GoogleTest builds a new fixture for each case, so a file copied by one case is not there for the
// next.
class Golden : public Drive, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(Golden, WritesTheExpectedLines) {
  const GoldenCase& c = GetParam();
  ChildResult got = run(c.line);
  // The stream closes at the end of this block, before golden_lines opens the same file. With the
  // variable set, the lines are therefore compared with what this run has just written; the status
  // and the error stream are still checked against fixed values.
  if (std::getenv("QD_WRITE_GOLDEN") != nullptr) {
    // Remakes the expected lines from this run, to be read over before they are kept.
    std::ofstream file(golden_file(c.name));
    for (const std::string& line : masked(dos_lines(got.output))) file << line << '\n';
  }
  EXPECT_EQ(masked(dos_lines(got.output)), golden_lines(c.name)) << c.line;
  EXPECT_EQ(got.status, c.status) << c.line;
  EXPECT_EQ(got.errors, "");
}

// The two dir_directory cases show that letter case, forward slashes and a closing slash leave the
// listing unchanged. An empty folder still returns 0, because its "." and ".." count as entries,
// while a pattern without a match returns 1.
INSTANTIATE_TEST_SUITE_P(
    Commands, Golden,
    ::testing::Values(GoldenCase{"dir_directory", "DIR C:\\UPLOADS", 0},
                      GoldenCase{"dir_directory", "dir c:/uploads/", 0},
                      GoldenCase{"dir_pattern", "DIR C:\\UPLOADS\\*.ZIP", 0},
                      GoldenCase{"dir_empty_folder", "DIR UPLOADS\\OLD", 0},
                      GoldenCase{"dir_root", "DIR C:\\", 0}, GoldenCase{"dir_missing", "DIR C:\\NOPE", 1},
                      GoldenCase{"dir_no_match", "DIR C:\\UPLOADS\\*.EXE", 1},
                      GoldenCase{"dir_invalid_drive", "DIR Q:\\", 1},
                      GoldenCase{"copy_done", "COPY C:\\UPLOADS\\NEWGAM~1.ZIP C:\\DEST", 0},
                      GoldenCase{"copy_missing_source", "COPY C:\\UPLOADS\\NOPE.ZIP C:\\DEST", 1},
                      GoldenCase{"copy_onto_itself", "COPY C:\\UPLOADS\\README C:\\UPLOADS", 1},
                      GoldenCase{"copy_missing_folder", "COPY C:\\UPLOADS\\README C:\\NOPE\\X", 1},
                      GoldenCase{"copy_invalid_drive", "COPY Q:\\X C:\\DEST", 1},
                      GoldenCase{"type_file", "TYPE C:\\UPLOADS\\FILE_ID.DIZ", 0},
                      GoldenCase{"type_missing", "TYPE C:\\UPLOADS\\NOPE.DIZ", 1}));

TEST_F(Drive, CopyIntoAFolderUsesTheDosNameAndKeepsTheTime) {
  ASSERT_EQ(run("COPY C:\\UPLOADS\\NEWGAM~1.ZIP C:\\DEST").status, 0);
  EXPECT_EQ(read_file(c() / "DEST/NEWGAM~1.ZIP"), std::string(999, 'd'));
  // SetUp gave this source a time of its own, so a copy stamped with the present time, or with the
  // usual one, would fail here.
  EXPECT_EQ(fs::last_write_time(c() / "DEST/NEWGAM~1.ZIP"),
            fs::last_write_time(c() / "UPLOADS/newgame-deluxe-v2.zip"));
  // Into the folder again: the entry that has the DOS name is overwritten, not a second made.
  scratch_.file("DEST/readme", "old contents");
  // The file called readme holds README as its own name in another case, not as an alias, so COPY
  // may replace it. The closing backslash requires the destination to be a folder.
  ASSERT_EQ(run("COPY C:\\UPLOADS\\README C:\\DEST\\").status, 0);
  EXPECT_EQ(read_file(c() / "DEST/readme"), std::string(1234567, 'r'));
  EXPECT_FALSE(fs::exists(c() / "DEST/README"));
  EXPECT_TRUE(leftovers(c() / "DEST").empty());
}

// The destination is looked at anew by every copy: a folder changed from outside between two
// copies gets the second copy into the entry that holds the name then.
TEST_F(Drive, CopyFindsTheHolderOfTheNameAsTheFolderIsNow) {
  ASSERT_EQ(run("COPY C:\\UPLOADS\\READ.ME C:\\DEST").status, 0);
  EXPECT_EQ(read_file(c() / "DEST/READ.ME"), "read me!\r\n");
  // After these steps DEST holds read.me and Read.Me but no READ.ME, so the next copy must choose
  // between two holders of one DOS name.
  fs::rename(c() / "DEST/READ.ME", c() / "DEST/read.me");
  scratch_.file("DEST/Read.Me", "another");
  // The source folder now has two spellings as well, this one beside SetUp's read.me. The bytes
  // checked below show which of them was read.
  scratch_.file("UPLOADS/READ.ME", "second upload");
  ASSERT_EQ(run("COPY C:\\UPLOADS\\READ.ME C:\\DEST").status, 0);
  // "Read.Me" sorts before "read.me": it holds READ.ME, and no third spelling is made.
  EXPECT_EQ(read_file(c() / "DEST/Read.Me"), "second upload");
  EXPECT_EQ(read_file(c() / "DEST/read.me"), "read me!\r\n");
  EXPECT_FALSE(fs::exists(c() / "DEST/READ.ME"));
  // With the first holder gone, read.me is the only entry left with that name, and the third copy
  // must replace it instead of making READ.ME.
  fs::remove(c() / "DEST/Read.Me");
  ASSERT_EQ(run("COPY C:\\UPLOADS\\READ.ME C:\\DEST").status, 0);
  EXPECT_EQ(read_file(c() / "DEST/read.me"), "second upload");
}

// The folder is found in any letter case, but the last name matches nothing there, so the new file
// gets the upper-case spelling.
TEST_F(Drive, CopyToANewNameSpellsItAsDos) {
  ASSERT_EQ(run("copy uploads\\read.me dest\\notes.txt").status, 0);
  EXPECT_EQ(read_file(c() / "DEST/NOTES.TXT"), "read me!\r\n");
}

// Each way a copy can fail: the message, the source and the old destination unharmed, no
// temporary file left.
struct CopyFault {
  const char* what;
  // A plain function pointer, so the lambdas below cannot capture anything; the drive's host
  // folder is handed to them instead.
  void (*arrange)(const fs::path& c);
  const char* line;
  const char* message;
  const char* destination;  // relative to C:, checked to hold its old bytes (nullptr: none)
  // In bytes; an empty value leaves the settings without a limit.
  std::optional<rlim_t> file_size_limit;
};

// For faults that lie in the command line or the size limit alone. The test calls arrange without
// checking it, so a null pointer would not do.
void nothing(const fs::path&) {}

class CopyFaults : public Drive, public ::testing::WithParamInterface<CopyFault> {};

TEST_P(CopyFaults, LeaveEveryFileAsItWas) {
  const CopyFault& fault = GetParam();
  // Must exist before arrange runs, since the read-only case changes the permissions of this very
  // file.
  scratch_.file("DEST/README", "old contents");
  fault.arrange(c());
  // Read after arrange and before the command, so it holds the bytes that the command finds.
  std::string old_destination = fault.destination ? read_file(c() / fault.destination) : "";
  ChildSettings settings;
  settings.file_size_limit = fault.file_size_limit;
  ChildResult got = run(fault.line, settings);
  EXPECT_EQ(dos_lines(got.output), (std::vector<std::string>{fault.message, "        0 file(s) copied"}))
      << fault.what;
  EXPECT_EQ(got.status, 1);
  // Both uploads are compared whichever one was the source. In the link cases the destination is
  // newgame.zip itself, and opening it for writing in the usual way would empty the source.
  EXPECT_EQ(read_file(c() / "UPLOADS/README"), std::string(1234567, 'r')) << fault.what;
  EXPECT_EQ(read_file(c() / "UPLOADS/newgame.zip"), std::string(12345, 'x')) << fault.what;
  // A case must name no destination when there is nothing fixed to compare. Reading the link to
  // /dev/full, for one, would give zero bytes without end.
  if (fault.destination) {
    EXPECT_EQ(read_file(c() / fault.destination), old_destination) << fault.what;
  }
  EXPECT_TRUE(leftovers(c() / "DEST").empty()) << fault.what;
}

// The limit of 65536 bytes is far below README's 1234567, so that copy fails partway, after some
// bytes could be written. The second spelling, the symbolic link and the hard link all lead to one
// host file by different names, which comparing the typed paths would not reveal.
INSTANTIATE_TEST_SUITE_P(
    Faults, CopyFaults,
    ::testing::Values(
        CopyFault{"a read-only destination",
                  [](const fs::path& c) { fs::permissions(c / "DEST/README", fs::perms::owner_read); },
                  "COPY C:\\UPLOADS\\README C:\\DEST\\README", "Access denied", "DEST/README", std::nullopt},
        CopyFault{"a disk that fills up (the file size limit)", nothing, "COPY C:\\UPLOADS\\README C:\\DEST",
                  "Insufficient disk space", "DEST/README", 65536},
        CopyFault{"a destination that is a full device",
                  [](const fs::path& c) { fs::create_symlink("/dev/full", c / "DEST/FULL"); },
                  "COPY C:\\UPLOADS\\README C:\\DEST\\FULL", "Insufficient disk space", nullptr,
                  std::nullopt},
        CopyFault{"the source under a second spelling", nothing,
                  "COPY C:\\UPLOADS\\NEWGAME.ZIP c:\\uploads\\newgame.zip",
                  "File cannot be copied onto itself", nullptr, std::nullopt},
        CopyFault{
            "the source through a link",
            [](const fs::path& c) { fs::create_symlink(c / "UPLOADS/newgame.zip", c / "DEST/LINK.ZIP"); },
            "COPY C:\\UPLOADS\\NEWGAME.ZIP C:\\DEST\\LINK.ZIP", "File cannot be copied onto itself", nullptr,
            std::nullopt},
        CopyFault{
            "the source through a hard link",
            [](const fs::path& c) { fs::create_hard_link(c / "UPLOADS/newgame.zip", c / "DEST/HARD.ZIP"); },
            "COPY C:\\UPLOADS\\NEWGAME.ZIP C:\\DEST\\HARD.ZIP", "File cannot be copied onto itself", nullptr,
            std::nullopt},
        CopyFault{"a folder as the source", nothing, "COPY C:\\UPLOADS\\OLD C:\\DEST",
                  "File not found - C:\\UPLOADS\\OLD", nullptr, std::nullopt},
        CopyFault{"a destination folder that is missing", nothing,
                  "COPY C:\\UPLOADS\\README C:\\DEST\\NOPE\\", "Path not found", nullptr, std::nullopt}));

TEST_F(Drive, CopyOntoAFullSmallDiskRemovesThePartialFile) {
  fs::path small = scratch_.folder("SMALL");
  // Mounting needs privileges that a test run may lack, hence the skip. The 256 KiB disk cannot
  // hold README's 1234567 bytes. Checks after this point use EXPECT, because a failed ASSERT would
  // return before the umount and leave the disk mounted in the scratch folder.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  // Written after the mount so that it lies on the small disk; made earlier, it would be hidden
  // beneath it.
  scratch_.file("SMALL/README", "old contents");
  ChildResult got = run("COPY C:\\UPLOADS\\README C:\\SMALL");
  EXPECT_EQ(dos_lines(got.output),
            (std::vector<std::string>{"Insufficient disk space", "        0 file(s) copied"}));
  EXPECT_EQ(read_file(small / "README"), "old contents");
  EXPECT_TRUE(leftovers(small).empty());
  ::umount(small.c_str());
}

TEST_F(Drive, RedirectionWritesCreatesAndAppends) {
  // The free space line is masked: other tests fill and empty the disk meanwhile.
  auto listed = [&](const fs::path& file) { return masked(dos_lines(read_file(file))); };
  // The listing as printed without redirection is the measure for each file below. Writing to TEMP
  // does not change what UPLOADS shows.
  std::vector<std::string> listing = masked(dos_lines(run("DIR C:\\UPLOADS").output));
  ASSERT_EQ(run("DIR C:\\UPLOADS > c:\\temp\\filelist.bbs").output, "");
  // The new file is spelled as DOS spells it.
  EXPECT_EQ(listed(c() / "TEMP/FILELIST.BBS"), listing);
  // A single > replaces the contents: had it appended, the file would now hold the listing twice.
  ASSERT_EQ(run("DIR C:\\UPLOADS >C:\\TEMP\\FILELIST.BBS").status, 0);
  EXPECT_EQ(listed(c() / "TEMP/FILELIST.BBS"), listing);
  ASSERT_EQ(run("TYPE C:\\UPLOADS\\READ.ME>>C:\\TEMP\\FILELIST.BBS").status, 0);
  // One more line and no CR LF, since dos_lines has taken the endings off.
  listing.push_back("read me!");
  EXPECT_EQ(listed(c() / "TEMP/FILELIST.BBS"), listing);
  ASSERT_EQ(run("TYPE C:\\UPLOADS\\READ.ME >> C:\\TEMP\\NEW.LOG").status, 0);
  EXPECT_EQ(read_file(c() / "TEMP/NEW.LOG"), "read me!\r\n");
  // "File not found" is part of the listing, where the scan reads it.
  run("DIR C:\\NOPE > C:\\TEMP\\FILELIST.BBS");
  EXPECT_NE(read_file(c() / "TEMP/FILELIST.BBS").find("\r\nFile not found\r\n"), std::string::npos);
}

TEST_F(Drive, RedirectionThatCannotBeOpenedRunsNothing) {
  // In turn: a folder that does not exist, a folder where a file is needed, and no name at all.
  // The COPY itself would succeed, so a missing X.TXT shows that it was not started.
  for (const char* line : {"COPY C:\\UPLOADS\\READ.ME C:\\DEST\\X.TXT > C:\\NOPE\\OUT",
                           "COPY C:\\UPLOADS\\READ.ME C:\\DEST\\X.TXT > C:\\DEST",
                           "COPY C:\\UPLOADS\\READ.ME C:\\DEST\\X.TXT >"}) {
    ChildResult got = run(line);
    EXPECT_EQ(got.output, "File creation error\r\n") << line;
    EXPECT_EQ(got.status, 1);
    EXPECT_FALSE(fs::exists(c() / "DEST/X.TXT")) << line;
  }
}

TEST_F(Drive, RedirectionOntoAFullDiskIsReported) {
  // /dev/full opens normally and fails each write for lack of space, so the fault appears only
  // once DIR writes. The listing's own output is the full device, which is why the message is
  // looked for on the error stream.
  fs::create_symlink("/dev/full", c() / "TEMP/FULL");
  ChildResult got = run("DIR C:\\UPLOADS > C:\\TEMP\\FULL");
  EXPECT_NE(got.status, 0);
  EXPECT_EQ(got.errors, "Insufficient disk space\r\n");
}

// Names a stranger can give an uploaded file: each one that reached a host shell would make the
// marker file.
TEST_F(Drive, HostileNamesAreListedByAliasCopiedAndRunNothing) {
  const fs::path marker = c() / "MARKER";
  const std::string touch = "touch MARKER";
  // Besides shell syntax, the names cover a line break, leading dashes, bytes that are not UTF-8,
  // and 255 bytes in all (251 and ".zip"), the longest name usual Linux file systems take.
  std::vector<std::string> names{"new game.zip",
                                 "a;" + touch + ".zip",
                                 "a&" + touch + "&.zip",
                                 "a|" + touch + "|.zip",
                                 "$(" + touch + ").zip",
                                 "`" + touch + "`.zip",
                                 "line\n" + touch + "\n.zip",
                                 "-rf.zip",
                                 "--help",
                                 "\xff\xfe\x80.zip",
                                 std::string(251, 'L') + ".zip"};
  fs::path hostile = scratch_.folder("HOSTILE");
  // The number makes each file's contents unique, so a copy can later be matched to its source by
  // bytes alone.
  for (std::size_t i = 0; i < names.size(); ++i)
    std::ofstream(hostile / fs::path(names[i]), std::ios::binary) << "contents " << i;

  ChildResult listing = run("DIR C:\\HOSTILE");
  ASSERT_EQ(listing.status, 0);
  std::vector<std::string> aliases;
  for (const std::string& line : dos_lines(listing.output)) {
    // Header and total lines begin with a space and the folder's own two entries with a dot; what
    // remains is one line for each file.
    if (line.empty() || line[0] == ' ' || line[0] == '.') continue;
    std::string base = line.substr(0, 8);
    // Follows the columns of entry_line: eight for the name, a space, three for the extension.
    std::string extension = line.substr(9, 3);
    base.erase(base.find_last_not_of(' ') + 1);
    // For three blanks the search gives npos, and npos + 1 wraps to 0, so the whole extension is
    // erased and no dot is added below.
    extension.erase(extension.find_last_not_of(' ') + 1);
    std::string alias = extension.empty() ? base : base + "." + extension;
    // Only the characters DOS allows in a name.
    for (char ch : alias)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) ||
                  std::string_view("!#$%&'()-@^_`{}~.").find(ch) != std::string_view::npos)
          << alias;
    aliases.push_back(alias);
  }
  // An ASSERT, because the loops below prove little if a file was left out of the listing.
  ASSERT_EQ(aliases.size(), names.size());
  for (const std::string& alias : aliases) {
    ChildResult copied = run("COPY C:\\HOSTILE\\" + alias + " C:\\DEST");
    EXPECT_EQ(copied.output, "        1 file(s) copied\r\n") << alias;
    EXPECT_EQ(run("TYPE C:\\HOSTILE\\" + alias).output.substr(0, 9), "contents ") << alias;
  }
  // The copies hold their sources' bytes.
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string bytes = read_file(hostile / fs::path(names[i]));
    bool found = false;
    // Each copy lies in DEST under its alias. If two sources had shared an alias, one would have
    // overwritten the other and its bytes would not be found.
    for (const std::string& alias : aliases) found = found || read_file(c() / "DEST" / alias) == bytes;
    EXPECT_TRUE(found) << i;
  }
  // The same bytes typed on the command line are words and DOS paths that do not exist.
  for (const std::string& name : names) {
    // The outcomes are not compared, since they differ from name to name; what counts is that no
    // marker exists afterwards, neither at the root nor in HOSTILE.
    run("DIR C:\\HOSTILE\\" + name);
    run("COPY C:\\HOSTILE\\" + name + " C:\\DEST");
    run(name);
  }
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(fs::exists(c() / "HOSTILE/MARKER"));
}

TEST_F(Drive, ADashFileNamedAsAPathIsNoOptionAndASwitchStaysASwitch) {
  scratch_.file("UPLOADS/-n", "dash file\n");
  ChildSettings settings;
  settings.working_directory = c() / "UPLOADS";
  // Named as a path, the file reaches cat as a host path that no program takes for an option.
  ChildResult named = run("CAT .\\-n", settings);
  // Had cat taken the word for its switch, it would have read its empty input and printed nothing.
  // The bare LF shows that the bytes pass through unchanged.
  EXPECT_EQ(named.output, "dash file\n");
  EXPECT_EQ(named.status, 0);
  // A bare -n is cat's switch as typed, even beside a file of that name: cat numbers its empty
  // standard input.
  ChildResult switched = run("CAT -n", settings);
  // Had the word been turned into a path, the file's bytes would appear here.
  EXPECT_EQ(switched.output, "");
  EXPECT_EQ(switched.status, 0);
}

TEST_F(Drive, OutsideProgramsGetHostPathsAndTheirStatus) {
  ChildResult got = run("ECHO C:\\UPLOADS\\README c:\\dest\\new.txt *.DIZ -x");
  // Words that are DOS paths arrive as host paths, even for a file not yet made, whose name is
  // then in upper case. The pattern is passed on unexpanded, and -x is left alone.
  EXPECT_EQ(got.output,
            (c() / "UPLOADS/README").string() + " " + (c() / "DEST/NEW.TXT").string() + " *.DIZ -x\n");
  EXPECT_EQ(run("FALSE").status, 1);
  ChildResult missing = run("NO-SUCH-PROGRAM C:\\UPLOADS");
  EXPECT_EQ(missing.output, "Bad command or file name\r\n");
  EXPECT_EQ(missing.status, 1);
}

// Each command reports what it did on the channel that the program hands it, and ends with its
// status; a program that it starts in turn sees neither the channel nor its variable.
TEST_F(Drive, CommandsReportWhatTheyDidOnTheChannelHandedToThem) {
  std::optional<platform::ReportChannel> channel = platform::ReportChannel::make();
  ASSERT_TRUE(channel);
  scratch_.file("BIN/probe",
                "#!/bin/sh\necho \"[$QUILLDOCK_REPORT_FD]\"\n{ echo x >&3; } 2>/dev/null || echo closed\n");
  fs::permissions(c() / "BIN/probe", fs::perms::owner_all);
  std::string areas;
  auto reported = [&](const std::string& line) {
    areas.clear();
    channel->clear();
    platform::ProgramCall call{test_support::built_program("command"), {"/C", line}, {}};
    call.environment.push_back("PATH=" + (c() / "BIN").string() + ":/usr/bin:/bin");
    call.environment.push_back(std::string("HOME=") + std::getenv("HOME"));
    call.environment.push_back("QUILLDOCK_DRIVE_C=" + c().string());
    call.environment.push_back("QUILLDOCK_REPORT_FD=3");
    call.report_channel = channel->descriptor();
    std::string output;
    platform::run_captured(
        call, [&](std::string_view bytes) { output += bytes; }, false);
    std::string records;
    for (const platform::ReportRecord& record :
         channel->read().value_or(std::vector<platform::ReportRecord>{})) {
      if (record.kind == "area") {  // what the copy learnt of the area's names, looked at below
        areas += record.fields.back();
        continue;
      }
      records += record.kind;
      for (const std::string& field : record.fields) records += "|" + field;
      records += "\n";
    }
    return std::pair(records, output);
  };
  const std::string dest = (c() / "DEST").string();
  EXPECT_EQ(reported("COPY C:\\UPLOADS\\NEWGAM~1.ZIP C:\\DEST").first,
            "copy|copied|" + dest + "/NEWGAM~1.ZIP|new|NEWGAM~1.ZIP|as-named\nend|0\n");
  EXPECT_EQ(reported("COPY C:\\UPLOADS\\NEWGAM~1.ZIP C:\\DEST").first,
            "copy|copied|" + dest + "/NEWGAM~1.ZIP|replaced|NEWGAM~1.ZIP|as-named\nend|0\n");
  // A "~" name is written only into an area of upper-case 8.3 names, which the command says it found.
  EXPECT_EQ(areas, "1");
  EXPECT_EQ(reported("COPY C:\\UPLOADS\\READ.ME C:\\UPLOADS").first, "copy|refused\nend|1\n");
  EXPECT_EQ(reported("COPY C:\\UPLOADS\\NOPE C:\\DEST").first, "copy|refused\nend|1\n");
  EXPECT_EQ(reported("DIR C:\\UPLOADS > C:\\TEMP\\LIST").first, "end|0\n");
  auto [records, output] = reported("PROBE");
  EXPECT_EQ(records, "end|0\n");
  EXPECT_NE(output.find("[]"), std::string::npos) << output;
  EXPECT_NE(output.find("closed"), std::string::npos) << output;
}

// What the program hands a command of an area's names counts only while the area is as it was
// then: a change since (here a long name put there) gives the area another time, and the command
// reads it itself.
TEST_F(Drive, AnAreasNamesAsHandedCountOnlyWhileTheAreaIsUnchanged) {
  std::optional<platform::ReportChannel> channel = platform::ReportChannel::make();
  ASSERT_TRUE(channel);
  platform::Result<platform::HostEntry> before = platform::host_file_service().stat(c() / "DEST");
  ASSERT_TRUE(before.ok());
  scratch_.file("DEST/newgame-a0.zip", "a long name, put there after the area was read");
  channel->clear({dosfs::area_record(platform::folder_stamp(before.value), {true, false, {}})});
  platform::ProgramCall call{
      test_support::built_program("command"), {"/C", "COPY C:\\UPLOADS\\NEWGAM~1.ZIP C:\\DEST"}, {}};
  call.environment = {"QUILLDOCK_DRIVE_C=" + c().string(), "QUILLDOCK_REPORT_FD=3",
                      std::string("HOME=") + std::getenv("HOME")};
  call.report_channel = channel->descriptor();
  platform::run_captured(call, nullptr, false);
  EXPECT_FALSE(fs::exists(c() / "DEST/NEWGAM~1.ZIP"));
  EXPECT_EQ(read_file(c() / "DEST/NEWGAMED.ZIP"), std::string(999, 'd'));
}

TEST_F(Drive, WithoutSlashCNothingRuns) {
  ChildSettings settings;
  // The child is started directly so that DIR is its whole argument list, without the /C that the
  // interpreter asks for. Status 2 sets this misuse apart from the 1 of a failed command.
  settings.arguments = {"DIR"};
  settings.environment = test_support::own_environment();
  settings.errors_apart = true;
  ChildResult got = test_support::run_child(test_support::built_program("command"), std::move(settings));
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.output, "");
  EXPECT_NE(got.errors.find("/C"), std::string::npos);
  // An empty command line is a command that does nothing.
  EXPECT_EQ(run("").status, 0);
}

}  // namespace
}  // namespace shell
