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
  make({"tar", "czf", "ARCHIVE", "FILE_ID.DIZ"}, "TOOLS.TGZ");
  make({"tar", "cJf", "ARCHIVE", "FILE_ID.DIZ"}, "XZ.TAR");
  make({"lha", "a", "ARCHIVE", "FILE_ID.DIZ"}, "TOOLS.LZH");
  // A search path that holds no reader at all.
  ChildSettings bare;
  bare.environment["PATH"] = scratch_.folder("EMPTY").string();
  struct Case {
    std::string line;
    std::string said;
    int status;
  };
  for (const Case& c :
       {Case{"VIEWDIZ LZH C:\\UPLOADS\\TOOLS.LZH", "LZH: no reader installed (apt-get install unar)\r\n", 4},
        Case{"VIEWDIZ TGZ C:\\UPLOADS\\TOOLS.TGZ", "TGZ: no reader installed (apt-get install gzip)\r\n", 4},
        // A tar under a compression of another kind is GNU tar's to read.
        Case{"VIEWDIZ TAR C:\\UPLOADS\\XZ.TAR", "TAR: no reader installed (apt-get install tar)\r\n", 4},
        // A plain tar is read by the view itself.
        Case{"VIEWDIZ TAR C:\\UPLOADS\\TOOLS.TAR",
             "Searching TAR: TOOLS.TAR\r\n Extracting: FILE_ID.DIZ\r\n" + description, 0}}) {
    ChildResult got = run(c.line, bare);
    EXPECT_EQ(got.output, c.said) << c.line;
    EXPECT_EQ(got.status, c.status) << c.line;
  }
}

// Every form of tar that GNU tar writes, plain and under each compression, with the description
// in a folder whose path is too long for the old header (a ustar prefix, a GNU long name), and in
// one whose name no ustar header can hold (a pax path): the name as GNU tar lists it.
TEST_F(Viewdiz, ReadsEveryFormOfTarAsGnuTarDoes) {
  const std::string folder = "a folder whose name is long/" + std::string(90, 'n') + "/docs";
  const std::string deeper = "a folder whose name is longer/" + std::string(160, 'n') + "/docs";
  scratch_.file("WORK/" + folder + "/file_id.diz", description);
  scratch_.file("WORK/" + deeper + "/file_id.diz", description);
  struct Form {
    const char* archive;
    std::vector<std::string> options;
    const std::string& folder;
  };
  const Form forms[] = {
      {"GNU.TAR", {"--format=gnu", "-cf"}, deeper},      {"OLDGNU.TAR", {"--format=oldgnu", "-cf"}, deeper},
      {"USTAR.TAR", {"--format=ustar", "-cf"}, folder},  {"POSIX.TAR", {"--format=posix", "-cf"}, deeper},
      {"POSIX.TGZ", {"--format=posix", "-czf"}, deeper}, {"XZ.TGZ", {"-cJf"}, deeper},
  };
  for (const Form& form : forms) {
    std::vector<std::string> command{"tar"};
    command.insert(command.end(), form.options.begin(), form.options.end());
    command.insert(command.end(), {"ARCHIVE", "PROGRAM.EXE", form.folder + "/file_id.diz"});
    make(command, form.archive);
    std::string kind = std::string(form.archive).substr(std::string(form.archive).find('.') + 1);
    ChildResult got = run("VIEWDIZ " + kind + " C:\\UPLOADS\\" + form.archive);
    EXPECT_EQ(got.output, "Searching " + kind + ": " + form.archive + "\r\n Extracting: " + form.folder +
                              "/file_id.diz\r\n" + description)
        << form.archive << got.errors;
    EXPECT_EQ(got.status, 0) << form.archive;
  }
}

TEST_F(Viewdiz, ReportsWhatItDoesNotShowAndGoesOn) {
  // Members that are no file, named like the description; one with a path that climbs out of the
  // folder and escape bytes; and FILE_ID.DIZ in lower case after them.
  fs::path work = c() / "WORK";
  fs::create_symlink("/etc/passwd", work / "LINK");
  ASSERT_EQ(mkfifo((work / "FIFO").c_str(), 0600), 0);
  scratch_.file("WORK/ESC/file_id.diz", "the escaped one\r\n");
  for (const char* kind : {"TAR", "TGZ"}) {
    std::string archive = std::string("HOSTILE.") + kind;
    make({"tar", kind == std::string("TAR") ? "cf" : "czf", "ARCHIVE", "--transform=s,^LINK$,FILE_ID.DIZ,",
          "--transform=s,^FIFO$,docs/FILE_ID.DIZ,", "--transform=s,^ESC/,../../\x1b[2J/,", "LINK", "FIFO",
          "ESC/file_id.diz"},
         archive);
  }
  make({"7zz", "a", "-bd", "-bso0", "-psecret", "ARCHIVE", "FILE_ID.DIZ"}, "LOCKED.7Z");
  scratch_.file("UPLOADS/DAMAGED.LZH", "-lh5- this is no archive at all\r\n");
  scratch_.file("UPLOADS/DAMAGED.TAR", "this is no tar at all\r\n");
  scratch_.file("UPLOADS/DAMAGED.TGZ", "\x1f\x8b and no gzip after it\r\n");
  // A description, and the archive cut short in the program after it.
  scratch_.file("WORK/PROGRAM.EXE", std::string(200000, 'p'));
  make({"tar", "cf", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}, "CUT.TAR");
  fs::resize_file(c() / "UPLOADS/CUT.TAR", 100000);
  test_support::Tree before = test_support::tree_of(c());

  for (const char* kind : {"TAR", "TGZ"}) {
    ChildResult hostile = run(std::string("VIEWDIZ ") + kind + " C:\\UPLOADS\\HOSTILE." + kind);
    EXPECT_EQ(hostile.output, std::string("Searching ") + kind + ": HOSTILE." + kind + "\r\n" +
                                  " Extracting: FILE_ID.DIZ\r\n" + kind +
                                  ": not a file, not shown - FILE_ID.DIZ\r\n" +
                                  " Extracting: docs/FILE_ID.DIZ\r\n" + kind +
                                  ": not a file, not shown - docs/FILE_ID.DIZ\r\n" +
                                  " Extracting: ../../\x1b[2J/file_id.diz\r\nthe escaped one\r\n")
        << hostile.errors;
    EXPECT_EQ(hostile.status, 2);
  }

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

  for (std::string kind : {"LZH", "TAR", "TGZ"}) {
    ChildResult damaged = run("VIEWDIZ " + kind + " C:\\UPLOADS\\DAMAGED." + kind);
    EXPECT_EQ(damaged.output, "Searching " + kind + ": DAMAGED." + kind + "\r\n" + kind +
                                  ": not an archive of that kind, or a damaged one - DAMAGED." + kind +
                                  "\r\n");
    EXPECT_EQ(damaged.status, 2);
  }
  // What stands before the damage is shown, and the damage is one line after it.
  ChildResult cut = run("VIEWDIZ TAR C:\\UPLOADS\\CUT.TAR");
  EXPECT_EQ(cut.output, "Searching TAR: CUT.TAR\r\n Extracting: FILE_ID.DIZ\r\n" + description +
                            "TAR: not an archive of that kind, or a damaged one - CUT.TAR\r\n");
  EXPECT_EQ(cut.status, 2);

  EXPECT_TRUE(test_support::tree_of(c()) == before) << "a view wrote to disk";
  EXPECT_FALSE(fs::exists(c().parent_path().parent_path() / "\x1b[2J"));
}

// unar, started beside lsar by the description's name, gives out the member only when lsar's
// listing proves that the name picks out that one member and that it may be shown; every other
// archive is shown member by member as ever: a link of the name, the name in two cases, the name
// in a folder (which unar's name does not reach), and the name in lower case alone (which it does).
TEST_F(Viewdiz, ShowsOnlyWhatTheListingProvesThoughUnarStartsBesideIt) {
  fs::path work = c() / "WORK";
  fs::create_symlink("/etc/passwd", scratch_.folder("WORK/LINK") / "FILE_ID.DIZ");
  scratch_.file("WORK/CASES/FILE_ID.DIZ", "the upper one\r\n");
  scratch_.file("WORK/CASES/file_id.diz", "the lower one\r\n");
  scratch_.file("WORK/FOLDER/docs/FILE_ID.DIZ", description);
  scratch_.file("WORK/LOWER/file_id.diz", description);
  const std::vector<std::string> seven_zip{"7zz", "a", "-bd", "-bso0", "-snl", "ARCHIVE"};
  struct Case {
    const char* folder;
    const char* archive;
    std::vector<std::string> members;
    std::string shown;
    int status;
  };
  const Case cases[] = {
      {"LINK",
       "LINK.7Z",
       {"FILE_ID.DIZ"},
       " Extracting: FILE_ID.DIZ\r\n7Z: not a file, not shown - FILE_ID.DIZ\r\n",
       2},
      {"CASES",
       "CASES.7Z",
       {"FILE_ID.DIZ", "file_id.diz"},
       " Extracting: FILE_ID.DIZ\r\nthe upper one\r\n Extracting: file_id.diz\r\nthe lower one\r\n",
       0},
      {"FOLDER", "FOLDER.7Z", {"docs/FILE_ID.DIZ"}, " Extracting: docs/FILE_ID.DIZ\r\n" + description, 0},
      {"LOWER", "LOWER.7Z", {"file_id.diz"}, " Extracting: file_id.diz\r\n" + description, 0},
  };
  for (const Case& one : cases) {
    std::vector<std::string> command = seven_zip;
    command.insert(command.end(), one.members.begin(), one.members.end());
    for (std::string& word : command)
      if (word == "ARCHIVE") word = (c() / "UPLOADS" / one.archive).string();
    ChildResult made = test_support::run_archiver(work / one.folder, command);
    ASSERT_EQ(made.status, 0) << one.archive << made.errors;
  }
  test_support::Tree before = test_support::tree_of(c());
  for (const Case& one : cases) {
    ChildResult got = run(std::string("VIEWDIZ 7Z C:\\UPLOADS\\") + one.archive);
    EXPECT_EQ(got.output, std::string("Searching 7Z: ") + one.archive + "\r\n" + one.shown) << one.archive;
    EXPECT_EQ(got.errors, "") << one.archive;
    EXPECT_EQ(got.status, one.status) << one.archive;
  }
  EXPECT_TRUE(test_support::tree_of(c()) == before);
}

// The description's reader starts beside the lister, not after it: here a lister that waits for
// unar to have started (and gives up after a long while, so that a view that lists first fails
// and never hangs), and a unar that notes each of its runs. A plain description takes one run
// of unar; with two members of the name, the first run is ended and each member has its own; and
// a first run that misses the name (a unar that spelt the path otherwise) is followed by a run by
// the member's index, its complaint unseen.
TEST_F(Viewdiz, StartsUnarBesideLsarAndRunsItOnceForTheDescription) {
  scratch_.file("WORK/docs/FILE_ID.DIZ", "the inner one\r\n");
  make({"lha", "a", "ARCHIVE", "FILE_ID.DIZ", "PROGRAM.EXE"}, "TOOLS.LZH");
  make({"lha", "a", "ARCHIVE", "FILE_ID.DIZ", "docs/FILE_ID.DIZ"}, "TWO.LZH");
  test_support::ScratchFolder tools;
  const fs::path started = tools.path() / "unar started";
  const fs::path runs = tools.path() / "unar runs";
  const fs::path misses = tools.path() / "unar misses the name";
  auto script = [&](const char* name, const std::string& body) {
    fs::path where = tools.file(std::string("bin/") + name, "#!/bin/sh\n" + body);
    fs::permissions(where, fs::perms::owner_all);
  };
  script("unar", "echo run >>'" + runs.string() + "'\n: >'" + started.string() + "'\nif [ -e '" +
                     misses.string() +
                     "' ]; then case \"$*\" in *'['*) echo 'no such member' >&2; exit 1 ;; esac; fi\n"
                     "exec /usr/bin/unar \"$@\"\n");
  script("lsar", "i=0\nwhile [ ! -e '" + started.string() +
                     "' ]; do i=$((i + 1)); [ $i -gt 3000 ] && exit 1; sleep 0.01; done\n"
                     "exec /usr/bin/lsar \"$@\"\n");
  ChildSettings settings;
  settings.environment["PATH"] = (tools.path() / "bin").string() + ":/usr/bin:/bin";
  auto runs_of_unar = [&] {
    std::ifstream noted(runs);
    int count = 0;
    for (std::string line; std::getline(noted, line);) ++count;
    return count;
  };
  struct Case {
    const char* archive;
    bool unar_misses_the_name;
    std::string shown;
    int unar_runs;
  };
  for (const Case& one : {Case{"TOOLS.LZH", false, " Extracting: FILE_ID.DIZ\r\n" + description, 1},
                          Case{"TWO.LZH", false,
                               " Extracting: FILE_ID.DIZ\r\n" + description +
                                   " Extracting: docs/FILE_ID.DIZ\r\nthe inner one\r\n",
                               3},
                          Case{"TOOLS.LZH", true, " Extracting: FILE_ID.DIZ\r\n" + description, 2}}) {
    fs::remove(started);
    fs::remove(runs);
    if (one.unar_misses_the_name) std::ofstream{misses};
    ChildResult got = run(std::string("VIEWDIZ LZH C:\\UPLOADS\\") + one.archive, settings);
    EXPECT_EQ(got.output, std::string("Searching LZH: ") + one.archive + "\r\n" + one.shown) << one.archive;
    EXPECT_EQ(got.errors, "") << one.archive;
    EXPECT_EQ(got.status, 0) << one.archive;
    EXPECT_EQ(runs_of_unar(), one.unar_runs) << one.archive;
  }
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

// A description of 4 GiB of zeros in a small sparse tar (which GNU tar gives out), and one of 8
// MiB of zeros in a gzip'd tar (which gzip gives out), each shown into a pipe that nobody reads,
// so that the reader waits with its output full: Ctrl-C, which the terminal sends to the whole
// foreground job, ends the reader and the view, and the interpreter with 130.
TEST_F(Viewdiz, CtrlCEndsABombOfADescription) {
  fs::resize_file(scratch_.file("WORK/BOMB/FILE_ID.DIZ"), std::uintmax_t{4} << 30);
  make({"tar", "-S", "-C", (c() / "WORK/BOMB").string(), "-cf", "ARCHIVE", "FILE_ID.DIZ"}, "BOMB.TAR");
  fs::resize_file(scratch_.file("WORK/SMALL/FILE_ID.DIZ"), std::uintmax_t{8} << 20);
  make({"tar", "-C", (c() / "WORK/SMALL").string(), "-czf", "ARCHIVE", "FILE_ID.DIZ"}, "BOMB.TGZ");
  struct Case {
    const char* line;
    const char* reader;
  };
  for (const Case& bomb : {Case{"VIEWDIZ TAR C:\\UPLOADS\\BOMB.TAR", "tar"},
                           Case{"VIEWDIZ TGZ C:\\UPLOADS\\BOMB.TGZ", "gzip"}}) {
    std::vector<std::string> words{test_support::built_program("command").string(), "/C", bomb.line};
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
    ASSERT_TRUE(test_support::eventually([&] { return group_runs(view.pid(), bomb.reader); })) << bomb.line;
    ::kill(-view.pid(), SIGINT);
    EXPECT_EQ(view.finish(), 130) << bomb.line;
  }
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
  command[1] = "czf";
  make(command, "MANY.TGZ");
  for (std::string kind : {"TAR", "TGZ"}) {
    ChildResult got = run("VIEWDIZ " + kind + " C:\\UPLOADS\\MANY." + kind);
    EXPECT_EQ(got.output,
              "Searching " + kind + ": MANY." + kind + "\r\n Extracting: FILE_ID.DIZ\r\n" + description);
    EXPECT_EQ(got.status, 0);
  }
}

}  // namespace
}  // namespace shell
