// The C:\TEMP lock against another user: one who may only read the folder cannot hold the runs
// off, one who may write it holds them off as any run does and is named, and a run that finds
// the folder held ends with a status of its own. Another user needs root here: the other user's
// programs are system programs run as nobody, so that the build tree's folders do not matter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/background_run.h"
#include "tests/scripted_run.h"

namespace tests {
namespace {

namespace fs = std::filesystem;
using test_support::ChildRun;
using test_support::ChildSettings;

const std::string held_line =
    "\r\nAnother run of quilldock or tollsum holds C:\\TEMP; this one ends without touching it\r\n";

class RunLockAgainstAnotherUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's programs need root to start them";
    drives.write('C', "TEMP/WORKFILE.DAT", "F000.TXT      D:\\IN          1             5 \r\n");
    // The other user reaches C:\TEMP and reads it.
    fs::permissions(drives.root('C').parent_path(), fs::perms(0755));
    fs::permissions(drives.root('C'), fs::perms(0755));
  }

  // A system program run as nobody in C:\TEMP, its input open until the test closes it.
  std::unique_ptr<ChildRun> as_nobody(const std::string& program, std::vector<std::string> arguments) {
    ChildSettings settings;
    settings.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
    settings.arguments.insert(settings.arguments.end(), arguments.begin(), arguments.end());
    settings.environment = {{"PATH", "/usr/bin:/bin"}};
    settings.working_directory = drives.path('C', "TEMP");
    settings.input = "";
    settings.keep_input_open = true;
    return std::make_unique<ChildRun>("/usr/bin/setpriv", settings);
  }

  ChildResult tollsum() {
    return run_scripted(built_program("tollsum"), "", drives.environment(), drives.path('C', "TEMP"));
  }

  TempDrives drives;
};

// The whole-folder lock that a reader could take (flock needs only read access) holds nothing off.
TEST_F(RunLockAgainstAnotherUser, AReaderOfTheFolderCannotHoldTheRunsOff) {
  fs::permissions(drives.path('C', "TEMP"), fs::perms(0755));
  auto reader =
      as_nobody("/usr/bin/flock", {"-n", drives.path('C', "TEMP").string(), "-c", "echo held; exec cat"});
  ASSERT_TRUE(reader->wait_for_output("held")) << reader->output();

  ChildResult run = tollsum();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), "F000.TXT       5 \r\n");
  EXPECT_FALSE(drives.exists('C', std::string("TEMP/") + ".quilldock-run-lock"))
      << "the run leaves no lock file";
  reader->close_input();
  EXPECT_EQ(reader->finish(), 0);
}

// A POSIX write lock on the lock file, as a run takes it, from a process of nobody's.
const char* const perl_write_lock =
    "use Fcntl; sysopen(my $f, '.quilldock-run-lock', O_RDWR | O_CREAT, 0666) or die $!;"
    "my $lock = pack('s s x4 q q i x4', F_WRLCK, 0, 0, 0, 0); fcntl($f, F_SETLK, $lock) or die $!;"
    "$| = 1; print \"held\\n\"; <STDIN>;";

TEST_F(RunLockAgainstAnotherUser, AWriterOfTheFolderHoldsTheRunsOffAndIsNamed) {
  fs::permissions(drives.path('C', "TEMP"), fs::perms(01777));
  auto writer = as_nobody("/usr/bin/perl", {"-e", perl_write_lock});
  ASSERT_TRUE(writer->wait_for_output("held")) << writer->output();

  for (const char* program : {"tollsum", "quilldock"}) {
    ChildResult run = run_scripted(built_program(program), "C:\\UPLOADS\r\n", drives.environment(),
                                   drives.path('C', "TEMP"));
    EXPECT_EQ(run.status, 73) << program << run.output;
    EXPECT_EQ(run.output,
              "\r\nAnother run of quilldock or tollsum (a run of user nobody) holds C:\\TEMP; this one ends "
              "without touching it\r\n")
        << program;
  }
  EXPECT_FALSE(drives.exists('C', "TEMP/COSTFILE.DAT"));
  ChildResult undo = run_quilldock_with_arguments(drives, {"--undo"});
  EXPECT_EQ(undo.status, 73) << undo.output;
  EXPECT_EQ(
      undo.output,
      "Another run of quilldock or tollsum (a run of user nobody) holds C:\\TEMP; nothing was taken back.\n");

  // Once it ends, its lock file left behind is taken over, and removed at the run's end.
  writer->close_input();
  EXPECT_EQ(writer->finish(), 0);
  EXPECT_EQ(tollsum().status, 0);
  EXPECT_FALSE(drives.exists('C', "TEMP/.quilldock-run-lock"));
}

// With no state folder at all the lock still holds.
TEST(RunLock, HoldsWithNoStateFolder) {
  TempDrives drives;
  drives.write('C', "TEMP/WORKFILE.DAT", "F000.TXT      D:\\IN          1             5 \r\n");
  fs::create_directories(drives.path('C', "UPLOADS"));
  auto environment = drives.environment();
  environment.erase("XDG_STATE_HOME");
  environment.erase("HOME");
  BackgroundOptions open_input;
  open_input.keep_input_open = true;
  BackgroundRun first(built_program("quilldock"), "", environment, drives.path('C', "TEMP"), open_input);
  ASSERT_TRUE(first.wait_for_output("Where are the files")) << first.output();
  ChildResult second = run_scripted(built_program("tollsum"), "", environment, drives.path('C', "TEMP"));
  EXPECT_EQ(second.status, 73);
  EXPECT_EQ(second.output, held_line);
  first.close_input();
  ASSERT_TRUE(first.wait_for_exit().has_value());
  EXPECT_EQ(run_scripted(built_program("tollsum"), "", environment, drives.path('C', "TEMP")).status, 0);
}

}  // namespace
}  // namespace tests
