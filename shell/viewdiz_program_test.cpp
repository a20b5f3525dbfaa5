// VIEWDIZ through the built interpreter, on archives of every kind that a free Debian tool writes,
// made here by that tool: the description is shown, the hostile members are reported, and nothing
// is ever written to disk.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/archivers.h"
#include "testing/built_programs.h"
#include "testing/drive_trees.h"
#include "testing/old_archives.h"
#include "testing/processes.h"
#include "testing/scratch_folder.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using test_support::ChildResult;
using test_support::ChildSettings;
using test_support::run_interpreter;

const std::string description = "TOOLS 2.0 - a sysop's tools\r\nfor one board or two\r\n";

// A kind and the command that writes an archive of it from the files of the working folder.
struct Maker {
  const char* kind;
  const char* archive;
  std::vector<std::string> command;  // {tool, arguments...}; ARCHIVE stands for the archive's path
};

const Maker makers[] = {
    {"LZH", "TOOLS.LZH", {"lha", "a", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}},
    {"LHA", "TOOLS.LHA", {"lha", "a", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}},
    {"ARC", "TOOLS.ARC", {"arc", "a", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}},
    {"7Z", "TOOLS.7Z", {"7zz", "a", "-bd", "-bso0", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}},
    {"CAB", "TOOLS.CAB", {"gcab", "-c", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}},
    {"TAR", "TOOLS.TAR", {"tar", "cf", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}},
    {"TGZ", "TOOLS.TGZ", {"tar", "czf", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}},
    {"GZ", "TOOLS.TAR.GZ", {"tar", "czf", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}},
};

class Viewdiz : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.folder("UPLOADS");
    scratch_.file("WORK/FILE_ID.DIZ", description);
    scratch_.file("WORK/PROGRAM.EXE", "the program itself\r\n");
  }

  // Runs the maker's tool in the work folder; the archive lands in C:\UPLOADS.
  void make(std::vector<std::string> command, const std::string& archive) {
    for (std::string& word : command)
      if (word == "ARCHIVE") word = (c() / "UPLOADS" / archive).string();
    ChildResult made = test_support::run_archiver(c() / "WORK", command);
    ASSERT_EQ(made.status, 0) << command[0] << ": " << made.output << made.errors;
  }

  const fs::path& c() const { return scratch_.path(); }
  ChildResult run(const std::string& line, ChildSettings settings = {}) {
    return run_interpreter(c(), line, std::move(settings));
  }

  test_support::ScratchFolder scratch_;
};

TEST_F(Viewdiz, ShowsTheDescriptionOfEveryKindAndWritesNothing) {
  for (const Maker& maker : makers) make(maker.command, maker.archive);
  test_support::Tree before = test_support::tree_of(c());
  for (const Maker& maker : makers) {
    ChildResult got =
        run(std::string("VIEWDIZ ") + maker.kind + " C:\\UPLOADS\\" + maker.archive + " FILE_ID.DIZ");
    EXPECT_EQ(got.output, std::string("Searching ") + maker.kind + ": " + maker.archive + "\r\n" +
                              " Extracting: FILE_ID.DIZ\r\n" + description)
        << maker.kind << got.errors;
    EXPECT_EQ(got.status, 0) << maker.kind;
  }
  EXPECT_TRUE(test_support::tree_of(c()) == before);
}

// PAK, ZOO and RAR, which no free Debian tool writes, written from bytes; the description in
// lower case, and a RAR whose member needs a password.
TEST_F(Viewdiz, ShowsTheDescriptionOfTheKindsWrittenFromBytes) {
  const test_support::Members members{{"PROGRAM.EXE", "the program itself\r\n"},
                                      {"file_id.diz", description}};
  test_support::write_stored_pak(c() / "UPLOADS/TOOLS.PAK", members);
  test_support::write_stored_zoo(c() / "UPLOADS/TOOLS.ZOO", members);
  test_support::write_stored_rar(c() / "UPLOADS/TOOLS.RAR", members);
  test_support::write_stored_rar(c() / "UPLOADS/LOCKED.RAR", {{"FILE_ID.DIZ", "sealed bytes"}}, true);
  test_support::Tree before = test_support::tree_of(c());
  for (const char* kind : {"PAK", "ZOO", "RAR"}) {
    std::string archive = std::string("TOOLS.") + kind;
    ChildResult got = run(std::string("VIEWDIZ ") + kind + " C:\\UPLOADS\\" + archive);
    EXPECT_EQ(got.output, "Searching " + std::string(kind) + ": " + archive +
                              "\r\n Extracting: file_id.diz\r\n" + description)
        << kind << got.errors;
    EXPECT_EQ(got.status, 0) << kind;
  }
  ChildResult locked = run("VIEWDIZ RAR C:\\UPLOADS\\LOCKED.RAR");
  EXPECT_EQ(locked.output,
            "Searching RAR: LOCKED.RAR\r\n Extracting: FILE_ID.DIZ\r\n"
            "RAR: encrypted, not shown (it needs a password) - FILE_ID.DIZ\r\n");
  EXPECT_EQ(locked.status, 2);
  EXPECT_TRUE(test_support::tree_of(c()) == before);
}

TEST_F(Viewdiz, AMissingReaderIsOneLine) {
  make({"tar", "cf", "ARCHIVE", "FILE_ID.DIZ"}, "TOOLS.TAR");
  make({"lha", "a", "ARCHIVE", "FILE_ID.DIZ"}, "TOOLS.LZH");
  // A search path that holds no reader at all.
  ChildSettings bare;
  bare.environment["PATH"] = scratch_.folder("EMPTY").string();
  struct Case {
    std::string line;
    std::string said;
  };
  for (const Case& c :
       {Case{"VIEWDIZ LZH C:\\UPLOADS\\TOOLS.LZH", "LZH: no reader installed (apt-get install unar)\r\n"},
        Case{"VIEWDIZ TAR C:\\UPLOADS\\TOOLS.TAR", "TAR: no reader installed (apt-get install tar)\r\n"}}) {
    ChildResult got = run(c.line, bare);
    EXPECT_EQ(got.output, c.said) << c.line;
    EXPECT_EQ(got.status, 4) << c.line;
  }
}

TEST_F(Viewdiz, ReportsWhatItDoesNotShowAndGoesOn) {
  // Members that are no file, named like the description; one with a path that climbs out of the
  // folder and escape bytes; and FILE_ID.DIZ in lower case after them.
  fs::path work = c() / "WORK";
  fs::create_symlink("/etc/passwd", work / "LINK");
  ASSERT_EQ(mkfifo((work / "FIFO").c_str(), 0600), 0);
  scratch_.file("WORK/ESC/file_id.diz", "the escaped one\r\n");
  make({"tar", "cf", "ARCHIVE", "--transform=s,^LINK$,FILE_ID.DIZ,", "--transform=s,^FIFO$,docs/FILE_ID.DIZ,",
        "--transform=s,^ESC/,../../\x1b[2J/,", "LINK", "FIFO", "ESC/file_id.diz"},
       "HOSTILE.TAR");
  make({"7zz", "a", "-bd", "-bso0", "-psecret", "ARCHIVE", "FILE_ID.DIZ"}, "LOCKED.7Z");
  scratch_.file("UPLOADS/DAMAGED.LZH", "-lh5- this is no archive at all\r\n");
  test_support::Tree before = test_support::tree_of(c());

  ChildResult hostile = run("VIEWDIZ TAR C:\\UPLOADS\\HOSTILE.TAR");
  EXPECT_EQ(hostile.output,
            "Searching TAR: HOSTILE.TAR\r\n"
            " Extracting: FILE_ID.DIZ\r\nTAR: not a file, not shown - FILE_ID.DIZ\r\n"
            " Extracting: docs/FILE_ID.DIZ\r\nTAR: not a file, not shown - docs/FILE_ID.DIZ\r\n"
            " Extracting: ../../\x1b[2J/file_id.diz\r\nthe escaped one\r\n")
      << hostile.errors;
  EXPECT_EQ(hostile.status, 2);

  ChildResult locked = run("VIEWDIZ 7Z C:\\UPLOADS\\LOCKED.7Z");
  EXPECT_EQ(locked.output,
            "Searching 7Z: LOCKED.7Z\r\n Extracting: FILE_ID.DIZ\r\n"
            "7Z: encrypted, not shown (it needs a password) - FILE_ID.DIZ\r\n");
  EXPECT_EQ(locked.status, 2);

  // An archive that is a link out of the drive is none of the upload folder's.
  make({"tar", "cf", "ARCHIVE", "FILE_ID.DIZ"}, "OUTSIDE.TAR");
  test_support::ScratchFolder elsewhere;
  fs::rename(c() / "UPLOADS/OUTSIDE.TAR", elsewhere.path() / "OUTSIDE.TAR");
  fs::create_symlink(elsewhere.path() / "OUTSIDE.TAR", c() / "UPLOADS/LINKED.TAR");
  before = test_support::tree_of(c());
  EXPECT_EQ(run("VIEWDIZ TAR C:\\UPLOADS\\LINKED.TAR").output,
            "TAR: archive not found - C:\\UPLOADS\\LINKED.TAR\r\n");

  ChildResult damaged = run("VIEWDIZ LZH C:\\UPLOADS\\DAMAGED.LZH");
  EXPECT_EQ(
      damaged.output,
      "Searching LZH: DAMAGED.LZH\r\nLZH: not an archive of that kind, or a damaged one - DAMAGED.LZH\r\n");
  EXPECT_EQ(damaged.status, 2);

  EXPECT_TRUE(test_support::tree_of(c()) == before) << "a view wrote to disk";
  EXPECT_FALSE(fs::exists(c().parent_path().parent_path() / "\x1b[2J"));
}

// True while a process of the group runs the program of that name.
bool group_runs(pid_t group, const std::string& name) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid pgrp ...
    std::size_t close = line.rfind(')');
    std::size_t open = line.find('(');
    if (close == std::string::npos || open == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    pid_t pgrp = 0;
    rest >> state >> parent >> pgrp;
    if (pgrp == group && state != 'Z' && line.substr(open + 1, close - open - 1) == name) return true;
  }
  return false;
}

// A description of 4 GiB of zeros in a small sparse tar, shown into a pipe that nobody reads, so
// that tar waits with its output full: Ctrl-C, which the terminal sends to the whole foreground
// job, ends the reader and the view, and the interpreter with 130.
TEST_F(Viewdiz, CtrlCEndsABombOfADescription) {
  fs::resize_file(scratch_.file("WORK/BOMB/FILE_ID.DIZ"), std::uintmax_t{4} << 30);
  make({"tar", "-S", "-C", (c() / "WORK/BOMB").string(), "-cf", "ARCHIVE", "FILE_ID.DIZ"}, "BOMB.TAR");
  std::vector<std::string> words{test_support::built_program("command").string(), "/C",
                                 "VIEWDIZ TAR C:\\UPLOADS\\BOMB.TAR"};
  std::vector<std::string> entries{"QUILLDOCK_DRIVE_C=" + c().string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string drive = c().string();
  test_support::ChildRun view("VIEWDIZ of a bomb", [&] {
    int ends[2];
    if (pipe(ends) != 0 || chdir(drive.c_str()) != 0) return 120;
    dup2(ends[1], 1);  // the read end stays open, and unread
    execve(argv[0], argv.data(), envp.data());
    return 127;
  });
  ASSERT_TRUE(test_support::eventually([&] { return group_runs(view.pid(), "tar"); }));
  ::kill(-view.pid(), SIGINT);
  EXPECT_EQ(view.finish(), 130);
}

TEST_F(Viewdiz, ShowsTheDescriptionAmongThousandsOfMembers) {
  std::vector<std::string> command{"tar", "cf", "ARCHIVE"};
  for (int i = 0; i < 3000; ++i) {
    std::string name = "F" + std::to_string(10000 + i) + ".TXT";
    scratch_.file("WORK/" + name, "file " + std::to_string(i) + "\r\n");
    command.push_back(name);
    if (i == 2000) command.push_back("FILE_ID.DIZ");
  }
  make(command, "MANY.TAR");
  ChildResult got = run("VIEWDIZ TAR C:\\UPLOADS\\MANY.TAR");
  EXPECT_EQ(got.output, "Searching TAR: MANY.TAR\r\n Extracting: FILE_ID.DIZ\r\n" + description);
  EXPECT_EQ(got.status, 0);
}

}  // namespace
}  // namespace shell
