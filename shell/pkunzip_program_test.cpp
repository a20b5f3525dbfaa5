// PKUNZIP -c and ARJ e through the built interpreter, on archives made by the real zip and arj.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/archivers.h"
#include "testing/built_programs.h"
#include "testing/scratch_folder.h"
#include "testing/stored_zip.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using test_support::ChildResult;
using test_support::ChildSettings;
using test_support::run_interpreter;

// Ends with CR LF, so an expected output can put the next line directly after it: the tool adds a
// line end only to bytes that lack one.
constexpr const char* description = "NEWGAME 2.0 - the best game ever\r\nfor one or two players\r\n";

using test_support::write_stored_zip;

class Archives : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.folder("UPLOADS");
    scratch_.folder("TEMP");
    fs::path work = scratch_.folder("WORK");
    scratch_.file("WORK/FILE_ID.DIZ", description);
    scratch_.file("WORK/PROGRAM.EXE", "the program itself\r\n");
    scratch_.file("WORK/docs/OTHER.DIZ", "another description\r\n");
    // The names are relative to WORK, where make runs the command. That is why the second
    // description is stored as docs/OTHER.DIZ, the name the tests expect to see printed.
    make(work,
         {"zip", "-q", "-r", (c() / "UPLOADS/NEWGAME.ZIP").string(), "FILE_ID.DIZ", "PROGRAM.EXE", "docs"});
    make(work, {"arj", "a", "-y", "-r", (c() / "UPLOADS/TOOLS.ARJ").string(), "FILE_ID.DIZ", "PROGRAM.EXE",
                "docs/OTHER.DIZ"});
  }

  void make(const fs::path& folder, const std::vector<std::string>& command) {
    ChildResult made = test_support::run_archiver(folder, command);
    ASSERT_EQ(made.status, 0) << command[0] << ": " << made.output << made.errors;
  }

  const fs::path& c() const { return scratch_.path(); }
  // The scratch folder serves as the drive, so C:\UPLOADS in a line is UPLOADS under c().
  ChildResult run(const std::string& line, ChildSettings settings = {}) {
    return run_interpreter(c(), line, std::move(settings));
  }

  test_support::ScratchFolder scratch_;
};

// The pattern has no folder part and still matches docs/OTHER.DIZ, while the line naming the
// member keeps its whole path. PROGRAM.EXE is in the archive too and must not appear.
TEST_F(Archives, PkunzipShowsTheDescriptionsAndWritesNothing) {
  ChildResult got = run("PKUNZIP -c C:\\UPLOADS\\NEWGAME.ZIP *.DIZ");
  EXPECT_EQ(got.output, std::string("Searching ZIP: NEWGAME.ZIP\r\n") + " Extracting: FILE_ID.DIZ\r\n" +
                            description + " Extracting: docs/OTHER.DIZ\r\n" + "another description\r\n");
  EXPECT_EQ(got.status, 0);
  // Looks in the drive's root and beside the archive for files that extraction would have left
  // there.
  EXPECT_FALSE(fs::exists(c() / "FILE_ID.DIZ"));
  EXPECT_FALSE(fs::exists(c() / "UPLOADS/FILE_ID.DIZ"));
}

TEST_F(Archives, PkunzipMatchesCaseBlindAndSaysWhatIsMissing) {
  EXPECT_NE(run("pkunzip -c c:\\uploads\\newgame.zip file_id.diz").output.find(description),
            std::string::npos);
  // DOS's tool found an archive by its name without the extension.
  EXPECT_NE(run("PKUNZIP -c C:\\UPLOADS\\NEWGAME FILE_ID.DIZ").output.find(description), std::string::npos);

  // The archive is good but nothing matches: the pattern is named after the usual first line, and
  // the status is 1, not 2.
  ChildResult none = run("PKUNZIP -c C:\\UPLOADS\\NEWGAME.ZIP *.TXT");
  EXPECT_EQ(none.output, "Searching ZIP: NEWGAME.ZIP\r\nPKUNZIP: no file matches *.TXT\r\n");
  EXPECT_EQ(none.status, 1);

  ChildResult missing = run("PKUNZIP -c C:\\UPLOADS\\NOPE.ZIP *.DIZ");
  EXPECT_NE(missing.output.find("archive not found"), std::string::npos);
  EXPECT_EQ(missing.status, 2);

  // TOOLS.ARJ exists and can be read, so this reaches the check of the contents. The status is the
  // same 2 as for a missing archive; only the message tells them apart.
  ChildResult not_zip = run("PKUNZIP -c C:\\UPLOADS\\TOOLS.ARJ *.DIZ");
  EXPECT_NE(not_zip.output.find("not a ZIP archive"), std::string::npos);
  EXPECT_EQ(not_zip.status, 2);

  ChildResult option = run("PKUNZIP -d C:\\UPLOADS\\NEWGAME.ZIP");
  EXPECT_NE(option.output.find("not supported"), std::string::npos);
  EXPECT_EQ(option.status, 3);
  EXPECT_FALSE(fs::exists(c() / "FILE_ID.DIZ"));
}

// If unzip were handed these names unescaped, it would read some as patterns: a*.diz also matches
// ab.diz, and a[b].diz matches ab.diz instead of itself. A name such as -x.diz could pass for an
// option. Each member must appear once, with its own bytes.
TEST_F(Archives, PkunzipShowsExactlyTheMemberWhoseNameLooksLikeAPattern) {
  write_stored_zip(c() / "UPLOADS/ODD.ZIP", {{"a*.diz", "star\r\n"},
                                             {"ab.diz", "plain\r\n"},
                                             {"a[b].diz", "brackets\r\n"},
                                             {"-x.diz", "dash\r\n"},
                                             {"../../x.DIZ", "climbing\r\n"},
                                             {"/abs/y.DIZ", "absolute\r\n"}});
  // The pattern is in capitals and four of the names are in small letters, so this also covers
  // case-blind matching of members. The output follows the order of the directory.
  ChildResult got = run("PKUNZIP -c C:\\UPLOADS\\ODD.ZIP *.DIZ");
  EXPECT_EQ(got.output,
            "Searching ZIP: ODD.ZIP\r\n"
            " Extracting: a*.diz\r\nstar\r\n"
            " Extracting: ab.diz\r\nplain\r\n"
            " Extracting: a[b].diz\r\nbrackets\r\n"
            " Extracting: -x.diz\r\ndash\r\n"
            " Extracting: ../../x.DIZ\r\nclimbing\r\n"
            " Extracting: /abs/y.DIZ\r\nabsolute\r\n");
  // Shown, never written: not beside the archive, not above the drive.
  EXPECT_FALSE(fs::exists(c() / "x.DIZ"));
  // From UPLOADS, ../../x.DIZ leads to the folder that holds the drive.
  EXPECT_FALSE(fs::exists(c().parent_path() / "x.DIZ"));
  EXPECT_FALSE(fs::exists("/abs/y.DIZ"));
}

TEST_F(Archives, PkunzipFindsAnArchiveWithAHostileNameByItsAlias) {
  // The name tests three things at once: a leading dash could be read as an option, the space
  // could split it in two, and a shell would run the part in $( ) and create MARKER.
  fs::copy_file(c() / "UPLOADS/NEWGAME.ZIP", c() / "UPLOADS/-new game;$(touch MARKER).zip");
  ChildResult listing = run("DIR C:\\UPLOADS\\*.ZIP");
  // The next command depends on this alias, so the test stops here if DIR shows another. The alias
  // is the first six characters without the space, then ~1.
  ASSERT_NE(listing.output.find("-NEWGA~1 ZIP"), std::string::npos) << listing.output;
  ChildResult got = run("PKUNZIP -c C:\\UPLOADS\\-NEWGA~1.ZIP FILE_ID.DIZ");
  // The first line repeats the alias as it was typed, not the long host name.
  EXPECT_EQ(got.output,
            std::string("Searching ZIP: -NEWGA~1.ZIP\r\n Extracting: FILE_ID.DIZ\r\n") + description);
  EXPECT_FALSE(fs::exists(c() / "MARKER"));
}

TEST_F(Archives, PkunzipSwitchIsNoFileNameBesideFilesNamedLikeIt) {
  // Files named like the switch in the working directory leave it a switch.
  scratch_.file("TEMP/-c", "a file named -c\r\n");
  scratch_.file("TEMP/-C", "a file named -C\r\n");
  ChildSettings in_temp;
  in_temp.working_directory = c() / "TEMP";
  // The switch is tried in both cases, each with a file of exactly that spelling in the working
  // directory.
  for (const char* line : {"PKUNZIP -c C:\\UPLOADS\\NEWGAME.ZIP FILE_ID.DIZ",
                           "PKUNZIP -C C:\\UPLOADS\\NEWGAME.ZIP FILE_ID.DIZ"}) {
    ChildResult got = run(line, in_temp);
    EXPECT_EQ(got.output,
              std::string("Searching ZIP: NEWGAME.ZIP\r\n Extracting: FILE_ID.DIZ\r\n") + description)
        << line;
    EXPECT_EQ(got.status, 0) << line;
  }
}

TEST_F(Archives, PkunzipReportsAnEncryptedMemberAndShowsTheRest) {
  // unzip would ask for the password on the terminal and wait there.
  make(c() / "WORK", {"zip", "-q", "-P", "secret", (c() / "UPLOADS/LOCKED.ZIP").string(), "FILE_ID.DIZ"});
  // Adds to the archive made just before, this time without a password, so that it holds an
  // encrypted member followed by a plain one.
  make(c() / "WORK", {"zip", "-q", "-r", (c() / "UPLOADS/LOCKED.ZIP").string(), "docs"});
  ChildResult got = run("PKUNZIP -c C:\\UPLOADS\\LOCKED.ZIP *.DIZ");
  EXPECT_EQ(got.output,
            "Searching ZIP: LOCKED.ZIP\r\n"
            " Extracting: FILE_ID.DIZ\r\n"
            "PKUNZIP: encrypted, not shown (it needs a password) - FILE_ID.DIZ\r\n"
            " Extracting: docs/OTHER.DIZ\r\nanother description\r\n");
  // One matching member could not be shown, so the status is not 0 although the other was written
  // in full.
  EXPECT_EQ(got.status, 2);
}

TEST_F(Archives, PkunzipShowsManyMembersEachUnderItsOwnName) {
  // Members of every size about the chunks of a pipe, empty ones, and ones without a last line end.
  std::vector<std::pair<std::string, std::string>> members;
  std::string expected = "Searching ZIP: MANY.ZIP\r\n";
  for (int i = 0; i < 300; ++i) {
    std::string name = "M" + std::to_string(i) + ".DIZ";
    // The sizes climb by 977 and wrap at 70000: member 1 has 977 bytes, member 71 has 69367,
    // member 72 has 344. The letter changes from one member to the next, so bytes shown under a
    // neighbour's name would be noticed.
    std::string bytes(static_cast<std::size_t>(i * 977 % 70000), static_cast<char>('a' + i % 26));
    // Every third member ends with a line end of its own; member 0 consists of nothing else.
    if (i % 3 == 0) bytes += "\r\n";
    members.emplace_back(name, bytes);
    expected += " Extracting: " + name + "\r\n" + bytes;
    // The tool supplies a line end just where the member's last byte is not LF, so the next name
    // starts on a fresh line.
    if (!bytes.empty() && bytes.back() != '\n') expected += "\r\n";
  }
  members.emplace_back("NOT.TXT", "left out\r\n");
  write_stored_zip(c() / "UPLOADS/MANY.ZIP", members);
  ChildResult got = run("PKUNZIP -c C:\\UPLOADS\\MANY.ZIP *.DIZ");
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, several megabytes each,
  // on a failure.
  EXPECT_TRUE(got.output == expected) << got.output.size() << " bytes, " << expected.size() << " expected";
  EXPECT_EQ(got.status, 0);
}

TEST_F(Archives, PkunzipReportsAnEncryptedMemberAmongManyAndShowsTheRest) {
  // Past a hundred members shown, one unzip run extracts the whole archive: the encrypted member
  // is still reported in its place and the program between the descriptions is passed over.
  std::string expected = "Searching ZIP: MANY.ZIP\r\n";
  std::vector<std::string> command{"zip", "-q", (c() / "UPLOADS/MANY.ZIP").string()};
  for (int i = 0; i < 150; ++i) {
    // Counting from 1000 keeps the names at one length, D1000.DIZ to D1149.DIZ.
    std::string name = "D" + std::to_string(1000 + i) + ".DIZ";
    scratch_.file("WORK/" + name, "description " + std::to_string(i) + "\r\n");
    command.push_back(name);
    expected += " Extracting: " + name + "\r\ndescription " + std::to_string(i) + "\r\n";
    // Puts the program between D1070.DIZ and D1071.DIZ. If its bytes were not skipped, they would
    // shift into the descriptions after it.
    if (i == 70) command.push_back("PROGRAM.EXE");
  }
  make(c() / "WORK", command);
  scratch_.file("WORK/SECRET.DIZ", "the password's description\r\n");
  // A second zip run appends the encrypted member, so its report is expected last.
  make(c() / "WORK", {"zip", "-q", "-P", "secret", (c() / "UPLOADS/MANY.ZIP").string(), "SECRET.DIZ"});
  expected +=
      " Extracting: SECRET.DIZ\r\nPKUNZIP: encrypted, not shown (it needs a password) - SECRET.DIZ\r\n";
  ChildResult got = run("PKUNZIP -c C:\\UPLOADS\\MANY.ZIP *.DIZ");
  EXPECT_EQ(got.output, expected);
  EXPECT_EQ(got.status, 2);
}

TEST_F(Archives, PkunzipReportsAMemberThatUnzipDoesNotExtractAndShowsEachTextUnderItsOwnName) {
  // unzip keeps 4,095 bytes of a name and converts a DOS archive's letters past ASCII (0x82 is an
  // e with an accent) to its own character set: asked for either member by its name as stored,
  // it extracts nothing. Each is reported, and the texts after them stay under their own names.
  const std::string long_name = std::string(4996, 'n') + ".DIZ";
  const std::string dos_letters = "caf\x82.DIZ";
  write_stored_zip(c() / "UPLOADS/ODD.ZIP", {{long_name, "the long name's text\r\n"},
                                             {dos_letters, "the DOS letters' text\r\n"},
                                             {"FILE_ID.DIZ", description},
                                             {"TWICE.DIZ", "the first of two\r\n"},
                                             {"PROGRAM.EXE", "the program itself\r\n"},
                                             {"TWICE.DIZ", "the second of two\r\n"}});
  ChildResult got = run("PKUNZIP -c C:\\UPLOADS\\ODD.ZIP *.DIZ");
  EXPECT_EQ(got.output,
            "Searching ZIP: ODD.ZIP\r\n"
            " Extracting: " +
                long_name +
                "\r\n"
                "PKUNZIP: not extracted by unzip, not shown - " +
                long_name +
                "\r\n"
                " Extracting: " +
                dos_letters +
                "\r\n"
                "PKUNZIP: not extracted by unzip, not shown - " +
                dos_letters +
                "\r\n"
                " Extracting: FILE_ID.DIZ\r\n" +
                description +
                " Extracting: TWICE.DIZ\r\nthe first of two\r\n"
                " Extracting: TWICE.DIZ\r\nthe second of two\r\n");
  EXPECT_EQ(got.status, 2);
}

TEST_F(Archives, ArjExtractsTheDescriptionsWithoutPathsForType) {
  ChildSettings in_temp;
  in_temp.working_directory = c() / "TEMP";
  ChildResult extracted = run("ARJ e C:\\UPLOADS\\TOOLS.ARJ *.DIZ", in_temp);
  EXPECT_EQ(extracted.status, 0) << extracted.output;
  EXPECT_TRUE(fs::exists(c() / "TEMP/FILE_ID.DIZ"));
  // Stored as docs/OTHER.DIZ, but e drops the folder, so the file lands directly in TEMP.
  EXPECT_TRUE(fs::exists(c() / "TEMP/OTHER.DIZ"));
  EXPECT_FALSE(fs::exists(c() / "TEMP/docs"));
  EXPECT_FALSE(fs::exists(c() / "TEMP/PROGRAM.EXE"));
  // TYPE stops at a Ctrl-Z; the description has none, so all of it must come back.
  EXPECT_EQ(run("TYPE FILE_ID.DIZ", in_temp).output, description);
}

TEST_F(Archives, ArjAsksNothingWithoutATerminal) {
  // A second extraction finds FILE_ID.DIZ there; arj would ask whether to overwrite it, and with
  // no terminal to ask on it gives up instead of waiting.
  ChildSettings in_temp;
  in_temp.working_directory = c() / "TEMP";
  // Must succeed, or the failure of the second run would prove nothing about overwriting.
  ASSERT_EQ(run("ARJ e C:\\UPLOADS\\TOOLS.ARJ *.DIZ", in_temp).status, 0);
  ChildResult again = run("ARJ e C:\\UPLOADS\\TOOLS.ARJ *.DIZ", in_temp);
  // Any failure will do, as the exact status is arj's own choice.
  EXPECT_NE(again.status, 0);
  EXPECT_EQ(run("TYPE FILE_ID.DIZ", in_temp).output, description);
}

}  // namespace
}  // namespace shell
