/*
 * Tests the runner with real children, mostly /bin/sh scripts built by shell(), covering streams,
 * statuses, limits, inherited descriptors and deadlines. The two deadline tests catch the failure
 * that finish reports, so that an expected hang does not fail the test itself.
 */
#include "testing/child_run.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "testing/processes.h"
#include "testing/scratch_folder.h"

namespace test_support {
namespace {

// The environment holds PATH alone, so what a script sees does not depend on who runs the tests.
ChildSettings shell(const std::string& body) {
  ChildSettings settings;
  settings.arguments = {"-c", body};
  settings.environment = {{"PATH", "/usr/bin:/bin"}};
  return settings;
}

TEST(ChildRun, InputOutputEnvironmentAndStatusComeThrough) {
  ScratchFolder scratch;
  // ${HOME-unset} prints "unset" only if HOME is missing, which shows that the given environment
  // replaces the test's own rather than adding to it.
  ChildSettings settings = shell("cat; echo \"[$QD_X][${HOME-unset}]\"; pwd; echo oops >&2; exit 3");
  settings.input = "replies\r\n";
  settings.environment["QD_X"] = "1";
  settings.working_directory = scratch.path();
  ChildResult got = run_child("/bin/sh", settings);
  EXPECT_EQ(got.status, 3);
  // The CRLF comes back unchanged, and "oops" stands last because both streams go to one file in
  // the order written.
  EXPECT_EQ(got.output, "replies\r\n[1][unset]\n" + scratch.path().string() + "\noops\n");

  settings.errors_apart = true;
  got = run_child("/bin/sh", settings);
  EXPECT_EQ(got.output, "replies\r\n[1][unset]\n" + scratch.path().string() + "\n");
  EXPECT_EQ(got.errors, "oops\n");
}

TEST(ChildRun, StartFailuresAndSignalsHaveTheirStatus) {
  EXPECT_EQ(run_child("/nonexistent/program", {}).status, 127);
  ChildSettings elsewhere = shell("true");
  elsewhere.working_directory = "/nonexistent/folder";
  EXPECT_EQ(run_child("/bin/sh", elsewhere).status, 126);
  // $$ is the shell's own process number, so the shell dies by the signal instead of reporting a
  // child's death.
  EXPECT_EQ(run_child("/bin/sh", shell("kill -9 $$")).status, 128 + SIGKILL);
  // No input given: standard input is empty at once.
  EXPECT_EQ(run_child("/bin/sh", shell("cat; echo end")).output, "end\n");
}

TEST(ChildRun, OpenInputTakesMoreUntilItIsClosed) {
  ChildSettings settings = shell("read first; echo \"got:$first\"; cat");
  settings.input = "one\n";
  settings.keep_input_open = true;
  ChildRun run("/bin/sh", settings);
  // Waiting for the reply proves that the first line was delivered while the pipe was still open;
  // cat ends only after close_input.
  ASSERT_TRUE(run.wait_for_output("got:one\n")) << run.output();
  run.write_input("two\n");
  run.close_input();
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(run.output(), "got:one\ntwo\n");
}

TEST(ChildRun, FileSizeLimitMakesLongWritesFail) {
  ScratchFolder scratch;
  ChildSettings settings = shell("head -c 10000 /dev/zero > big || echo refused");
  settings.working_directory = scratch.path();
  // head wants 10000 bytes but the file may hold 4096, so its write fails and the shell goes on to
  // echo. The limit covers the output file too, which stays far below it.
  settings.file_size_limit = 4096;
  EXPECT_EQ(run_child("/bin/sh", settings).output.find("refused") != std::string::npos, true);
}

TEST(ChildRun, TheTestProgramsDescriptorsStayWithIt) {
  // Were it inherited, ls would list one more number than the four expected.
  int leaked = dup(STDERR_FILENO);  // not close-on-exec
  ChildSettings settings;
  settings.arguments = {"/proc/self/fd"};
  ChildResult got = run_child("/bin/ls", settings);
  close(leaked);
  EXPECT_EQ(got.output, "0\n1\n2\n3\n");  // 3 is the folder that ls reads
}

// A hung child: at its deadline the whole process group is killed (a grandchild with it) and the
// test fails, saying so.
TEST(ChildRun, ARunPastItsDeadlineIsKilledWithItsGroupAndFails) {
  ChildSettings settings = shell("sleep 60 & echo \"ready $!\"; wait");
  // Counted from the start but acted on only in finish, so the script can still print its line
  // after 1 ms; wait_for_output has its own timeout.
  settings.deadline = 1ms;
  ChildRun run("/bin/sh", settings);
  ASSERT_TRUE(run.wait_for_output("ready ")) << run.output();
  // "ready " is 6 characters long; the number after it is the background sleep.
  pid_t grandchild = std::stoi(run.output().substr(6));

  ::testing::TestPartResultArray failures;
  int status = 0;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // The reporter lives only for this call, so that failures of the checks below reach the real
    // test result.
    status = run.finish();
  }
  EXPECT_EQ(status, 128 + SIGKILL);
  ASSERT_EQ(failures.size(), 1);
  std::string message = failures.GetTestPartResult(0).message();
  EXPECT_NE(message.find("/bin/sh"), std::string::npos) << message;
  EXPECT_NE(message.find("still running at its deadline"), std::string::npos) << message;
  EXPECT_NE(message.find("ready"), std::string::npos) << message;
  // finish reaps the shell alone, so the killed sleep may take a moment longer to disappear.
  EXPECT_TRUE(eventually([&] { return process_gone(grandchild); })) << "left running: " << grandchild;
}

TEST(RunInChild, TheFunctionsResultIsTheStatusAndItsChangesStayInTheCopy) {
  std::string before = getenv("PATH") ? getenv("PATH") : "";
  EXPECT_EQ(run_in_child("exit seven",
                         [] {
                           // Changes only the forked copy's memory, as the comparison with
                           // `before` confirms.
                           setenv("PATH", "changed", 1);
                           return 7;
                         }),
            7);
  EXPECT_EQ(getenv("PATH") ? getenv("PATH") : "", before);
  EXPECT_EQ(run_in_child("killed", [] { return raise(SIGKILL); }), 128 + SIGKILL);

  ::testing::TestPartResultArray failures;
  int status = 0;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    status = run_in_child(
        "hung", [] { return pause(); }, 1ms);
  }
  EXPECT_EQ(status, 128 + SIGKILL);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("hung"), std::string::npos);
}

}  // namespace
}  // namespace test_support
