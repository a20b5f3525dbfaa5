// quilldock on upload folders that a caller could have filled with anything: names of any bytes a
// Linux name may hold, names that meet case-blind or differ only past their eighth character,
// names that would run a command if they ever reached a shell, and archives whose description
// member climbs out of the folder. The run lists, shows and copies them, never runs a name, and
// writes nothing outside C:\TEMP and the destination.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "tests/archive_member_name.h"
#include "tests/background_run.h"
#include "tests/scripted_run.h"
#include "tests/upload_folder.h"
#include "tests/vterm_harness.h"

namespace tests {
namespace {

namespace fs = std::filesystem;

// Every file and folder below a folder, by its path relative to it, with the file's bytes.
using Tree = std::map<std::string, std::string>;

Tree snapshot(const fs::path& top) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    std::string below = fs::relative(entry.path(), top).string();
    tree[below] = entry.is_directory() ? std::string("<folder>") : read_file(entry.path());
  }
  return tree;
}

// The paths that were made, changed or removed between two snapshots.
std::vector<std::string> changes(const Tree& before, const Tree& after) {
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : after) {
    auto old = before.find(path);
    if (old == before.end() || old->second != bytes) changed.push_back(path);
  }
  for (const auto& [path, bytes] : before)
    if (!after.count(path)) changed.push_back(path);
  return changed;
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// Names that make a marker file if a shell ever sees them.
const std::vector<std::string> command_names = {
    "$(touch MARKER)", "`touch MARKER`",      "x; touch MARKER",    "a|touch MARKER",  "&touch MARKER",
    "x\ntouch MARKER", "$(touch MARKER).zip", "`touch MARKER`.arj", "-c;touch MARKER", "%COMSPEC%"};

class HostileUploads : public ::testing::Test {
 protected:
  fs::path top() const { return drives.root('C').parent_path(); }
  fs::path uploads() const { return drives.path('C', "UPLOADS"); }

  // Each file holds its own host name, so that a copy tells which file it came from.
  void plant(const std::string& name) { write_file(uploads() / name, name); }

  // Every review here is of C:\UPLOADS: the first prompt is answered with it before the replies.
  ChildResult run(const std::string& replies) { return run_quilldock(drives, "C:\\UPLOADS\r\n" + replies); }

  // The names of the file list, without its empty lines.
  std::vector<std::string> listed_names() const {
    std::vector<std::string> names;
    std::string list = drives.read('C', "TEMP/FILES.BBS");
    std::size_t from = 0;
    for (std::size_t end = list.find("\r\n"); end != std::string::npos; end = list.find("\r\n", from)) {
      if (end > from) names.push_back(list.substr(from, end - from));
      from = end + 2;
    }
    EXPECT_EQ(from, list.size()) << "the file list ends in a line end";
    return names;
  }

  // The replies of a review of these names: "n" to every description question, and "y" to the
  // add question of the chosen names only, which are copied to D:\OUT\DEST without a cost.
  static std::string review_replies(const std::vector<std::string>& names,
                                    const std::set<std::string>& added) {
    std::string replies;
    for (const std::string& name : names) {
      std::string extension = name.size() >= 3 ? name.substr(name.size() - 3) : "";
      if (extension == "ZIP" || extension == "ARJ") replies += "n\r\n";
      replies += added.count(name) ? "y\r\nD:\\OUT\\DEST\r\n1\r\nn\r\n" : "n\r\n";
    }
    return replies;
  }

  // Nothing changed outside C:\TEMP (the program's own files, and what an ARJ view extracts
  // there), the destination D:\OUT\DEST and the program's state folder (the run journal and the
  // kept DOS names).
  void expect_nothing_written_outside(const Tree& before) const {
    for (const std::string& path : changes(before, snapshot(top())))
      EXPECT_TRUE(starts_with(path, "c/TEMP/") || starts_with(path, "d/OUT/DEST/") ||
                  starts_with(path, "state"))
          << "written: " << path;
  }

  void expect_nothing_ran() const {
    for (const auto& entry : fs::recursive_directory_iterator(top()))
      EXPECT_NE(entry.path().filename(), "MARKER") << "a name reached a shell: " << entry.path();
  }

  // The first review lists every file and copies nothing; the second copies the chosen names.
  // Each copy must hold a listed file's own bytes, each a different file's.
  void list_then_copy(const std::function<std::set<std::string>(const std::vector<std::string>&)>& choose) {
    fs::create_directories(drives.path('D', "OUT/DEST"));
    Tree before = snapshot(top());
    const std::set<std::string> uploaded = sources();
    std::string no_to_all;
    for (std::size_t i = 0; i < 2 * uploaded.size(); ++i) no_to_all += "n\r\n";
    ChildResult listing = run(no_to_all);
    ASSERT_EQ(listing.status, 0) << listing.output.substr(0, 2000);
    names = listed_names();

    chosen = choose(names);
    ChildResult copying = run(review_replies(names, chosen));
    ASSERT_EQ(copying.status, 0) << copying.output.substr(0, 2000);
    expect_nothing_written_outside(before);
    expect_nothing_ran();

    std::set<std::string> sources_copied;
    for (const std::string& name : chosen) {
      ASSERT_TRUE(drives.exists('D', "OUT/DEST/" + name)) << name;
      std::string bytes = drives.read('D', "OUT/DEST/" + name);
      EXPECT_TRUE(uploaded.count(bytes)) << name << " holds no upload's bytes";
      EXPECT_TRUE(sources_copied.insert(bytes).second) << name << " copied a file copied before";
      copied[name] = bytes;
    }
    EXPECT_EQ(snapshot(drives.path('D', "OUT/DEST")).size(), chosen.size());
  }

  // The names planted in the upload folder that DIR lists (it leaves out names that begin with a dot).
  std::set<std::string> sources() const {
    std::set<std::string> visible;
    for (const auto& entry : fs::directory_iterator(uploads())) {
      std::string name = entry.path().filename().string();
      if (name[0] != '.') visible.insert(name);
    }
    return visible;
  }

  TempDrives drives;
  std::vector<std::string> names;
  std::set<std::string> chosen;
  std::map<std::string, std::string> copied;  // DOS name of a copy -> the host name it came from
};

void expect_usable_aliases(const std::vector<std::string>& names) {
  std::set<std::string> seen;
  for (const std::string& name : names) {
    EXPECT_TRUE(seen.insert(name).second) << "listed twice: " << name;
    EXPECT_LE(name.size(), 12u) << name;
    for (char c : name) {
      EXPECT_FALSE(c >= 'a' && c <= 'z') << "not in upper case: " << name;
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == ',' || c == '"' || c == ' ') << name;
    }
  }
}

TEST_F(HostileUploads, TenThousandRandomNamesAreListedUniquelyAndCopiedByTheirAliases) {
  std::mt19937 random(20240517);
  std::uniform_int_distribution<int> length(1, 255);
  std::uniform_int_distribution<int> byte(1, 254);
  std::set<std::string> planted;
  while (planted.size() < 10000) {
    std::string name(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : name) {
      int b = byte(random);
      c = static_cast<char>(b >= '/' ? b + 1 : b);  // any byte but NUL and "/"
    }
    if (name == "." || name == ".." || !planted.insert(name).second) continue;
    plant(name);
  }
  for (const std::string& name : command_names) plant(name);

  list_then_copy([](const std::vector<std::string>& listed) {
    std::set<std::string> every_thousandth;
    for (std::size_t i = 0; i < listed.size(); i += 1000) every_thousandth.insert(listed[i]);
    every_thousandth.insert(listed.back());
    return every_thousandth;
  });
  EXPECT_EQ(names.size(), sources().size()) << "every file that DIR shows is in the file list";
  expect_usable_aliases(names);
  std::string work = drives.read('C', "TEMP/WORKFILE.DAT");
  for (const std::string& name : chosen) EXPECT_NE(work.find(name + " "), std::string::npos) << name;
}

TEST_F(HostileUploads, NamesThatMeetCaseBlindOrPastTheEighthCharacterKeepTheirOwnBytes) {
  for (const char* name : {"README.TXT",
                           "readme.txt",
                           "ReadMe.Txt",
                           "README~1.TXT",  // an alias's own name is taken
                           "newgame-deluxe.zip",
                           "newgame-deluxe-v2.zip",
                           "NEWGAM~1.ZIP",
                           "newgame.zip",
                           "longname-one.txt",
                           "longname-two.txt",
                           "LONGNAMEA",
                           "LONGNAMEB",
                           "longnameA",
                           "LONGNAME",
                           " leading blank",
                           "   ",
                           "trailing blank ",
                           "a,b",
                           "a\"b",
                           "a\\b",
                           "*.*",
                           "?",
                           "a\r\nb",
                           "caf\xc3\xa9.txt",
                           "\xff\xfe",
                           "a.b.c.d",
                           "-rf",
                           "CON",
                           "NUL.TXT",
                           "..."})
    plant(name);
  for (const std::string& name : command_names) plant(name);

  list_then_copy([](const std::vector<std::string>& listed) {
    return std::set<std::string>(listed.begin(), listed.end());
  });
  EXPECT_EQ(names.size(), sources().size());
  expect_usable_aliases(names);
  // Every file was copied once, each by its own name where that is already a DOS name.
  std::set<std::string> came_from;
  for (const auto& [name, source] : copied) came_from.insert(source);
  EXPECT_EQ(came_from, sources());
  for (const char* own : {"README.TXT", "README~1.TXT", "NEWGAM~1.ZIP", "LONGNAME"})
    EXPECT_EQ(copied[own], own);
}

TEST_F(HostileUploads, DescriptionMembersNamedWithAPathAreShownWithoutLeavingTheFolders) {
  // Each archive holds FILE_ID.DIZ and a member named ../../x.DIZ, under plain and hostile names.
  for (const char* archive : {"HOSTILE.ZIP", "HOSTILE.ARJ"}) {
    make_archive(uploads(), archive, "the hostile archive's description\r\n");
    rename_archive_member(uploads() / archive, "PROGRAM.EXE", "../../x.DIZ");
  }
  fs::copy_file(uploads() / "HOSTILE.ZIP", uploads() / "$(touch MARKER).zip");
  fs::copy_file(uploads() / "HOSTILE.ARJ", uploads() / "`touch MARKER`.arj");
  // A description that the sysop keeps in C:\TEMP is none of the views' business.
  drives.write('C', "TEMP/EARLIER.DIZ", "an earlier description\r\n");
  Tree before = snapshot(top());
  bool outside_before = fs::exists(top().parent_path() / "x.DIZ");

  // Four archives: the description of each is read, none is added.
  ChildResult result = run("y\r\nn\r\ny\r\nn\r\ny\r\nn\r\ny\r\nn\r\n");
  ASSERT_EQ(result.status, 0) << result.output;

  std::size_t shown = 0;
  for (std::size_t at = result.output.find("the hostile archive's description"); at != std::string::npos;
       at = result.output.find("the hostile archive's description", at + 1))
    ++shown;
  EXPECT_EQ(shown, 4u) << result.output;
  expect_nothing_ran();
  expect_nothing_written_outside(before);
  EXPECT_FALSE(fs::exists(top() / "x.DIZ"));
  EXPECT_FALSE(fs::exists(drives.root('C') / "x.DIZ"));
  if (!outside_before) {
    EXPECT_FALSE(fs::exists(top().parent_path() / "x.DIZ"));
  }
  // arj e drops the path: the member landed in the view's own folder, which went with it.
  EXPECT_FALSE(drives.exists('C', "TEMP/x.DIZ"));
  EXPECT_EQ(drives.read('C', "TEMP/EARLIER.DIZ"), "an earlier description\r\n");
}

TEST_F(HostileUploads, FilesNamedLikePkunzipsSwitchLeaveTheZipViewWorking) {
  make_archive(uploads(), "NEWGAME.ZIP", "the game's description\r\n");
  // The run works in C:\TEMP, where a stranger's files named like the switch may lie.
  drives.write('C', "TEMP/-c", "not an archive\r\n");
  drives.write('C', "TEMP/-C", "not an archive either\r\n");
  ChildResult result = run("y\r\nn\r\n");
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find(" Extracting: FILE_ID.DIZ\r\nthe game's description\r\n"), std::string::npos)
      << result.output;
}

// quilldock started with standard input and output as given: a descriptor, or -1 for closed.
// Standard error goes where standard output goes.
pid_t start_with_descriptors(const TempDrives& drives, int input, int output) {
  // Built before the fork: the child only calls what is safe there.
  std::vector<std::string> entries;
  for (const auto& [name, value] : drives.environment()) entries.push_back(name + "=" + value);
  std::vector<char*> environment;
  for (std::string& entry : entries) environment.push_back(entry.data());
  environment.push_back(nullptr);
  std::string program = built_program("quilldock").string();
  fs::path working = drives.path('C', "TEMP");
  pid_t child = fork();
  if (child == 0) {
    if (chdir(working.c_str()) != 0) _exit(126);
    if (input >= 0) dup2(input, 0);
    if (output >= 0) {
      dup2(output, 1);
      dup2(output, 2);
    }
    if (input < 0) close(0);
    if (output < 0) {
      close(1);
      close(2);
    }
    char* argv[] = {program.data(), nullptr};
    execve(program.c_str(), argv, environment.data());
    _exit(127);
  }
  return child;
}

// The exit status, or 128 plus the signal; nothing (and the process killed) if it hangs.
std::optional<int> exit_status_of(pid_t child) {
  int status = 0;
  bool ended = eventually([&] { return waitpid(child, &status, WNOHANG) == child; }, 20s);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::nullopt;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(HostileUploads, ClosedStandardInputEndsAsAnEmptyInput) {
  fs::path transcript = drives.path('C', "TRANSCRIPT");
  int output = open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(output, 0);
  std::optional<int> status = exit_status_of(start_with_descriptors(drives, -1, output));
  close(output);
  EXPECT_EQ(status, 62) << "quilldock <&- must read an empty input, not hang";
  EXPECT_NE(read_file(transcript).find("Input past end of file"), std::string::npos) << read_file(transcript);

  // With output closed as well it must not read its own screen text as replies.
  EXPECT_EQ(exit_status_of(start_with_descriptors(drives, -1, -1)), 62);
  EXPECT_FALSE(drives.exists('C', "TEMP/FILES.BBS"));
}

// True once the process waits in a write or a poll: it has met the full standard output.
bool waits_on_output(pid_t pid) {
  std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  try {
    number = std::stol(call);
  } catch (...) {
    return false;
  }
  return number == SYS_write || number == SYS_ppoll
#ifdef SYS_poll
         || number == SYS_poll
#endif
      ;
}

class StopOnAFullPipe : public HostileUploads, public ::testing::WithParamInterface<int> {};

TEST_P(StopOnAFullPipe, EndsTheRunWithTheSignalsStatus) {
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  // A pipe of one page, filled up: nobody reads it, and the first write of the run blocks.
  fcntl(output[1], F_SETPIPE_SZ, 4096);
  fcntl(output[1], F_SETFL, O_NONBLOCK);
  std::string filler(4096, 'x');
  while (write(output[1], filler.data(), filler.size()) > 0) {
  }
  fcntl(output[1], F_SETFL, 0);
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);  // replies that never come

  pid_t child = start_with_descriptors(drives, input[0], output[1]);
  close(input[0]);
  close(output[1]);
  ASSERT_TRUE(eventually([&] { return waits_on_output(child); }));
  kill(child, GetParam());
  EXPECT_EQ(exit_status_of(child), 128 + GetParam());
  close(input[1]);
  close(output[0]);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopOnAFullPipe, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST_F(HostileUploads, ASecondRunOnOneTempFolderSaysSoAndTouchesNothing) {
  plant("F000.TXT");
  drives.write('C', "TEMP/WORKFILE.DAT", "F000.TXT      D:\\IN          1             5 \r\n");
  drives.write('C', "TEMP/COSTFILE.DAT", "an old cost file\r\n");
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun first(built_program("quilldock"), "", drives.environment(), drives.path('C', "TEMP"),
                      open_input);
  ASSERT_TRUE(first.wait_for_output("Where are the files")) << first.output();
  Tree before = snapshot(top());

  for (const char* program : {"quilldock", "tollsum"}) {
    ChildResult second = run_scripted(built_program(program), "C:\\UPLOADS\r\nn\r\n", drives.environment(),
                                      drives.path('C', "TEMP"));
    EXPECT_EQ(second.status, 73) << program;
    EXPECT_EQ(second.output,
              "\r\nAnother run of quilldock or tollsum holds C:\\TEMP; this one ends without touching it\r\n")
        << program;
    EXPECT_TRUE(changes(before, snapshot(top())).empty()) << program;
  }

  // Once the first run has ended, the next one runs as ever.
  first.close_input();
  ASSERT_TRUE(first.wait_for_exit().has_value());
  EXPECT_EQ(run_scripted(built_program("tollsum"), "", drives.environment(), drives.path('C', "TEMP")).status,
            0);
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "F000.TXT       5 \r\n");
}

TEST_F(HostileUploads, ANewcomerThatSortsFirstCannotTakeTheReviewedFilesAlias) {
  // The reviewed newgame-deluxe.zip is NEWGAM~1.ZIP; newgame-alpha.zip arrives while the sysop
  // reviews it and sorts first, but gets a free name: the approved name copies the reviewed file.
  plant("newgame-deluxe.zip");
  fs::create_directories(drives.root('D') / "OUT" / "DEST");
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun review(built_program("quilldock"), "C:\\UPLOADS\r\n", drives.environment(),
                       drives.path('C', "TEMP"), open_input);
  ASSERT_TRUE(review.wait_for_output("NEWGAM~1.ZIP")) << review.output();
  plant("newgame-alpha.zip");
  review.write_input(review_replies({"NEWGAM~1.ZIP"}, {"NEWGAM~1.ZIP"}));
  review.close_input();
  ASSERT_EQ(review.wait_for_exit(), 0) << review.output();
  EXPECT_EQ(drives.read('D', "OUT/DEST/NEWGAM~1.ZIP"), "newgame-deluxe.zip");
  EXPECT_NE(drives.read('C', "TEMP/WORKFILE.DAT").find("NEWGAM~1.ZIP"), std::string::npos);

  // Later processes and runs: the interpreter names each file as before, the newcomer by a free name.
  test_support::ChildSettings in_uploads;
  in_uploads.environment = drives.environment();
  std::string listing = test_support::run_interpreter(drives.root('C'), "DIR C:\\UPLOADS", in_uploads).output;
  EXPECT_NE(listing.find("NEWGAM~1 ZIP"), std::string::npos) << listing;
  EXPECT_NE(listing.find("NEWGAM~2 ZIP"), std::string::npos) << listing;
  fs::remove(drives.root('D') / "OUT" / "DEST" / "NEWGAM~1.ZIP");
  ASSERT_EQ(test_support::run_interpreter(drives.root('C'), "COPY C:\\UPLOADS\\NEWGAM~2.ZIP D:\\OUT\\DEST",
                                          in_uploads)
                .status,
            0);
  EXPECT_EQ(drives.read('D', "OUT/DEST/NEWGAM~2.ZIP"), "newgame-alpha.zip");
}

TEST_F(HostileUploads, AnAreaChangedFromOutsideBetweenTwoCopiesIsSeenAsItIs) {
  // Another process spells the next upload's name in lower case in the area while the sysop
  // reviews, then moves it to the name after: each copy lands on the entry that holds its name
  // then, where COPY puts it, and the journal finds it there.
  for (const char* name : {"A1.TXT", "A2.TXT", "A3.TXT"}) plant(name);
  const fs::path area = drives.path('D', "OUT/DEST");
  fs::create_directories(area);
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun review(built_program("quilldock"), "C:\\UPLOADS\r\n", drives.environment(),
                       drives.path('C', "TEMP"), open_input);
  auto turn_reached = [&](std::size_t turn) {
    return test_support::eventually([&] {
      std::string output = review.output();
      std::size_t prompts = 0;
      for (std::size_t at = output.find("Do you wish to add"); at != std::string::npos;
           at = output.find("Do you wish to add", at + 1))
        ++prompts;
      return prompts == turn;
    });
  };
  ASSERT_TRUE(turn_reached(1)) << review.output();
  review.write_input(review_replies({"A1.TXT"}, {"A1.TXT"}));
  ASSERT_TRUE(turn_reached(2)) << review.output();
  write_file(area / "a2.txt", "outside");
  review.write_input(review_replies({"A2.TXT"}, {"A2.TXT"}));
  ASSERT_TRUE(turn_reached(3)) << review.output();
  fs::rename(area / "a2.txt", area / "a3.TXT");
  review.write_input(review_replies({"A3.TXT"}, {"A3.TXT"}));
  review.close_input();
  ASSERT_EQ(review.wait_for_exit(), 0) << review.output();

  std::set<std::string> in_area;
  for (const auto& entry : fs::directory_iterator(area)) in_area.insert(entry.path().filename().string());
  EXPECT_EQ(in_area, (std::set<std::string>{"A1.TXT", "a3.TXT"}));
  EXPECT_EQ(drives.read('D', "OUT/DEST/a3.TXT"), "A3.TXT");
  EXPECT_EQ(review.output().find("File not copied"), std::string::npos) << review.output();
  std::string work_file = drives.read('C', "TEMP/WORKFILE.DAT");
  for (const char* name : {"A1.TXT", "A2.TXT", "A3.TXT"})
    EXPECT_NE(work_file.find(name), std::string::npos) << name << " in " << work_file;
}

// A command line of the interpreter on these drives.
test_support::ChildResult interpret(const TempDrives& drives, const std::string& line) {
  test_support::ChildSettings settings;
  settings.environment = drives.environment();
  return test_support::run_interpreter(drives.root('C'), line, settings);
}

TEST_F(HostileUploads, ALinkToAFileOutsideTheDriveIsNeverReadAndCopiesAreNoWiderThanTheirSource) {
  // A private file of the sysop's, outside every drive, and links to it in the upload folder.
  fs::path secret = top() / "home" / "id_rsa";
  fs::create_directories(secret.parent_path());
  write_file(secret, "PRIVATE KEY");
  fs::create_directories(uploads());
  fs::create_symlink(secret, uploads() / "COOLGAME.ZIP");
  fs::create_directory_symlink(secret.parent_path(), uploads() / "HOME");
  // A link within the drive, and a private upload.
  plant("REAL.ZIP");
  fs::create_symlink(uploads() / "REAL.ZIP", uploads() / "ALSO.ZIP");
  plant("MINE.TXT");
  fs::permissions(uploads() / "MINE.TXT", fs::perms(0600));
  fs::create_directories(drives.root('D') / "OUT");

  struct Case {
    std::string line;
    std::string output;
  } cases[] = {
      {"COPY C:\\UPLOADS\\COOLGAME.ZIP D:\\OUT", "Access denied\r\n        0 file(s) copied\r\n"},
      {"COPY C:\\UPLOADS\\HOME\\ID_RSA D:\\OUT", "Access denied\r\n        0 file(s) copied\r\n"},
      {"TYPE C:\\UPLOADS\\COOLGAME.ZIP", "Access denied - C:\\UPLOADS\\COOLGAME.ZIP\r\n"},
      {"COPY C:\\UPLOADS\\ALSO.ZIP D:\\OUT", "        1 file(s) copied\r\n"},
      {"COPY C:\\UPLOADS\\MINE.TXT D:\\OUT", "        1 file(s) copied\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(interpret(drives, c.line).output, c.output) << c.line;
  EXPECT_EQ(interpret(drives, "PKUNZIP -c C:\\UPLOADS\\COOLGAME.ZIP").output.find(" Extracting"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(drives.root('D') / "OUT" / "COOLGAME.ZIP"));
  EXPECT_FALSE(fs::exists(drives.root('D') / "OUT" / "ID_RSA"));
  EXPECT_EQ(drives.read('D', "OUT/ALSO.ZIP"), "REAL.ZIP");
  EXPECT_EQ(fs::status(drives.root('D') / "OUT" / "MINE.TXT").permissions() & fs::perms::all,
            fs::perms(0600));
}

TEST_F(HostileUploads, AFifoIsRefusedAtOnceAndNeverWaitedOn) {
  // Nobody ever opens the other end: an open that waited would hang until the deadline.
  fs::create_directories(uploads());
  fs::create_directories(drives.root('D') / "OUT");
  ASSERT_EQ(::mkfifo((uploads() / "SLOW.ZIP").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((drives.root('D') / "OUT" / "SINK.ZIP").c_str(), 0644), 0);
  plant("REAL.ZIP");
  struct Case {
    std::string line;
    std::string output;
  } cases[] = {
      {"COPY C:\\UPLOADS\\SLOW.ZIP D:\\OUT", "Access denied\r\n        0 file(s) copied\r\n"},
      {"COPY C:\\UPLOADS\\REAL.ZIP D:\\OUT\\SINK.ZIP", "Access denied\r\n        0 file(s) copied\r\n"},
      {"TYPE C:\\UPLOADS\\SLOW.ZIP", "File not found - C:\\UPLOADS\\SLOW.ZIP\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(interpret(drives, c.line).output, c.output) << c.line;
  EXPECT_EQ(
      interpret(drives, "PKUNZIP -c C:\\UPLOADS\\SLOW.ZIP").output.find("PKUNZIP: archive not found - "), 0u);
  EXPECT_FALSE(fs::exists(drives.root('D') / "OUT" / "SLOW.ZIP"));
}

TEST_F(HostileUploads, AnUploadNamedLikeTheWorkFileNeverReplacesIt) {
  // The review adds A.TXT, then copies an upload named WORKFILE.DAT into C:\TEMP, where the run
  // has its own WORKFILE.DAT open: the copy is refused and every work line stays.
  plant("A.TXT");
  plant("WORKFILE.DAT");
  fs::create_directories(drives.root('D') / "OUT" / "DEST");
  ChildResult result = run("y\r\nD:\\OUT\\DEST\r\n1\r\nn\r\ny\r\nC:\\TEMP\r\n1\r\nn\r\n");
  std::string work = drives.read('C', "TEMP/WORKFILE.DAT");
  EXPECT_EQ(work.find("A.TXT"), 0u) << work << result.output;
  EXPECT_EQ(work.find("WORKFILE.DATWORKFILE"), std::string::npos) << work;
  EXPECT_NE(result.output.find("Access denied"), std::string::npos) << result.output;
}

TEST_F(HostileUploads, ACopyKilledOnTheWayLeavesNothingTheNextCopyKeeps) {
  // What a copy killed with SIGKILL left under the old hidden name; its process is gone.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  fs::path out = drives.root('D') / "OUT";
  fs::create_directories(out);
  std::string leftover = ".copy-" + std::to_string(gone) + "-0";
  write_file(out / leftover, std::string(4096, 'x'));
  // One of a copy that still runs (this test) stays.
  std::string running = ".copy-" + std::to_string(::getpid()) + "-7";
  write_file(out / running, "in progress");
  plant("REAL.ZIP");
  // Only a copy that replaces a file goes through a hidden name where the host has unnamed files,
  // so such a copy is the one that clears what an earlier one left.
  write_file(out / "REAL.ZIP", "the earlier upload");
  EXPECT_EQ(interpret(drives, "COPY C:\\UPLOADS\\REAL.ZIP D:\\OUT").status, 0);
  EXPECT_EQ(read_file(out / "REAL.ZIP"), read_file(uploads() / "REAL.ZIP"));
  EXPECT_FALSE(fs::exists(out / leftover));
  EXPECT_TRUE(fs::exists(out / running));
  // The copy itself was never under a name of its own.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"REAL.ZIP", running}));
}

TEST_F(HostileUploads, ACopyNeverReplacesAFileThatHoldsItsNameOnlyAsAnAlias) {
  // The destination holds long names; once listed, the upload's alias NEWGAM~1.ZIP is
  // newgame-a0.zip's there. Into the folder the copy gets a plain name of its own; onto a name
  // that an entry holds only as its alias it is refused.
  plant("newgame-deluxe.zip");
  fs::path out = drives.root('D') / "OUT";
  for (const char* name : {"newgame-a0.zip", "newgame-a1.zip", "readme.txt"}) write_file(out / name, name);
  ASSERT_NE(interpret(drives, "DIR D:\\OUT").output.find("NEWGAM~1 ZIP"), std::string::npos);
  EXPECT_EQ(interpret(drives, "COPY C:\\UPLOADS\\NEWGAM~1.ZIP D:\\OUT").output,
            "        1 file(s) copied\r\n");
  EXPECT_EQ(read_file(out / "NEWGAMED.ZIP"), "newgame-deluxe.zip");
  EXPECT_EQ(interpret(drives, "COPY C:\\UPLOADS\\NEWGAM~1.ZIP D:\\OUT\\NEWGAM~2.ZIP").output,
            "Access denied\r\n        0 file(s) copied\r\n");
  EXPECT_EQ(drives.read('D', "OUT/newgame-a0.zip"), "newgame-a0.zip");
  EXPECT_EQ(drives.read('D', "OUT/newgame-a1.zip"), "newgame-a1.zip");
  // A file whose host name is the DOS name in another case is replaced as ever.
  EXPECT_EQ(interpret(drives, "COPY C:\\UPLOADS\\NEWGAM~1.ZIP D:\\OUT\\README.TXT").status, 0);
  EXPECT_EQ(drives.read('D', "OUT/readme.txt"), "newgame-deluxe.zip");
}

TEST_F(HostileUploads, ACopyBesideLongNamesNeverTakesAnAliasOfTheirs) {
  // Long names put into the area from outside and never listed: NEWGAM~1.ZIP would stand for
  // newgame-a0.zip once listed (here and under the board's emulator), so the copy is made under
  // a plain name made from the upload's host name, a number at its end where that is taken in
  // any case. In a small folder and a large one alike.
  plant("newgame-deluxe.zip");
  for (std::size_t filler : {0u, 3000u}) {
    fs::path out = drives.root('D') / ("OUT" + std::to_string(filler));
    for (const char* name : {"newgame-a0.zip", "newgame-a1.zip", "NewGameD.zip"})
      write_file(out / name, name);
    for (std::size_t i = 0; i < filler; ++i) write_file(out / ("F" + std::to_string(i) + ".TXT"), "");
    std::string folder = "D:\\OUT" + std::to_string(filler);
    SCOPED_TRACE(folder);
    EXPECT_EQ(interpret(drives, "COPY C:\\UPLOADS\\NEWGAM~1.ZIP " + folder).output,
              "        1 file(s) copied\r\n");
    EXPECT_EQ(read_file(out / "NEWGAME1.ZIP"), "newgame-deluxe.zip");
    EXPECT_FALSE(fs::exists(out / "NEWGAM~1.ZIP"));
    for (const char* name : {"newgame-a0.zip", "newgame-a1.zip", "NewGameD.zip"})
      EXPECT_EQ(read_file(out / name), name);
    // The next copy of it gets the next free name; the first copy stays as it is.
    EXPECT_EQ(interpret(drives, "COPY C:\\UPLOADS\\NEWGAM~1.ZIP " + folder).status, 0);
    EXPECT_EQ(read_file(out / "NEWGAME2.ZIP"), "newgame-deluxe.zip");
    std::string listing = interpret(drives, "DIR " + folder + "\\NEWGAME?.ZIP").output;
    EXPECT_NE(listing.find("NEWGAME1 ZIP"), std::string::npos) << listing;
  }
  // With the name and its nine one-digit forms taken, a longer number is drawn from the upload's
  // host name: free, and writing over nothing.
  fs::path full = drives.root('D') / "FULL";
  write_file(full / "newgame-x.zip", "x");
  for (const char* taken : {"NEWGAMED.ZIP", "newgame1.zip", "NEWGAME2.ZIP", "NEWGAME3.ZIP", "NEWGAME4.ZIP",
                            "NEWGAME5.ZIP", "NEWGAME6.ZIP", "NEWGAME7.ZIP", "NEWGAME8.ZIP", "NEWGAME9.ZIP"})
    write_file(full / taken, taken);
  EXPECT_EQ(interpret(drives, "COPY C:\\UPLOADS\\NEWGAM~1.ZIP D:\\FULL").status, 0);
  std::vector<std::string> made;
  for (const auto& entry : fs::directory_iterator(full))
    if (read_file(entry.path()) == "newgame-deluxe.zip") made.push_back(entry.path().filename().string());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(std::regex_match(made[0], std::regex("NEWGAM[1-9][0-9]\\.ZIP"))) << made[0];
  EXPECT_EQ(read_file(full / "newgame1.zip"), "newgame1.zip");

  // A folder of upper-case 8.3 names only holds no alias: the name is written as it stands.
  fs::path plain = drives.root('D') / "PLAIN";
  write_file(plain / "OTHER.ZIP", "other");
  EXPECT_EQ(interpret(drives, "COPY C:\\UPLOADS\\NEWGAM~1.ZIP D:\\PLAIN").status, 0);
  EXPECT_EQ(read_file(plain / "NEWGAM~1.ZIP"), "newgame-deluxe.zip");
}

TEST_F(HostileUploads, AnOutsideProgramIsTheForegroundJobOnItsTerminalAndHasNoTerminalInAScriptedRun) {
  // Tells whether it can reach a terminal at all, and whether it is that terminal's foreground job.
  fs::path probe = drives.root('C') / "BIN" / "FG";
  write_file(probe,
             "#!/bin/sh\n"
             "if (: </dev/tty) 2>/dev/null; then\n"
             "  awk '{ print ($5 == $8) ? \"FOREGROUND\" : \"BACKGROUND\" }' /proc/self/stat\n"
             "else\n"
             "  echo 'NO TERMINAL'\n"
             "fi\n");
  fs::permissions(probe, fs::perms(0755));
  auto answer = [](TerminalRun& run) {
    for (const char* word : {"FOREGROUND", "BACKGROUND", "NO TERMINAL"})
      if (run.screen_text().find(word) != std::string::npos) return std::string(word);
    return std::string();
  };
  // The interpreter typing on its terminal, as on quilldock's screen: Ctrl-C reaches the child.
  TerminalRun on_terminal(built_program("command"), {"/C", "C:\\BIN\\FG"}, drives.environment(),
                          drives.root('C'));
  ASSERT_TRUE(on_terminal.wait_until([&] { return !answer(on_terminal).empty(); }))
      << on_terminal.screen_text();
  EXPECT_EQ(answer(on_terminal), "FOREGROUND");
  // Its input not the terminal, as in a scripted run: the child cannot reach the terminal.
  TerminalRun scripted("/bin/sh",
                       {"-c", "exec \"$0\" /C 'C:\\BIN\\FG' </dev/null", built_program("command").string()},
                       drives.environment(), drives.root('C'));
  ASSERT_TRUE(scripted.wait_until([&] { return !answer(scripted).empty(); })) << scripted.screen_text();
  EXPECT_EQ(answer(scripted), "NO TERMINAL");
}

TEST_F(HostileUploads, AReviewOfAFifoAnEncryptedDescriptionAndAnArjViewBesideAFifoGoesOnToItsEnd) {
  // A.ZIP's FILE_ID.DIZ needs a password; SLOW.ZIP is a FIFO nobody writes; C:\TEMP holds a FIFO
  // named like a description, which the ARJ view's delete of *.DIZ leaves alone.
  fs::path work = top() / "work";
  write_file(work / "FILE_ID.DIZ", "the secret description\r\n");
  fs::create_directories(uploads());
  test_support::ChildSettings zip;
  zip.arguments = {"-q", "-P", "secret", (uploads() / "A.ZIP").string(), "FILE_ID.DIZ"};
  zip.working_directory = work;
  ASSERT_EQ(test_support::run_child("/usr/bin/zip", zip).status, 0);
  make_archive(uploads(), "GAME.ARJ", "the game's description\r\n");
  ASSERT_EQ(::mkfifo((uploads() / "SLOW.ZIP").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(drives.path('C', "TEMP/NOISE.DIZ").c_str(), 0644), 0);
  fs::create_directories(drives.root('D') / "OUT" / "DEST");

  // Each description viewed; SLOW.ZIP added.
  ChildResult result = run("y\r\nn\r\ny\r\nn\r\ny\r\ny\r\nD:\\OUT\\DEST\r\n1\r\nn\r\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("PKUNZIP: encrypted, not shown (it needs a password) - FILE_ID.DIZ"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(result.output.find("the secret description"), std::string::npos);
  EXPECT_NE(result.output.find("the game's description"), std::string::npos) << result.output;
  EXPECT_TRUE(fs::is_fifo(drives.path('C', "TEMP/NOISE.DIZ")));
  EXPECT_FALSE(fs::exists(drives.root('D') / "OUT" / "DEST" / "SLOW.ZIP"));
}

}  // namespace
}  // namespace tests
