#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/channels.h"
#include "console/failure.h"
#include "console/field_reading.h"
#include "console/printer.h"
#include "console/program.h"
#include "platform/stop_signals.h"
#include "testing/child_run.h"
#include "testing/console_files.h"

namespace console {
namespace {

// Records what the run did to the outside, in order.
class RecordingHost final : public ProgramHost {
 public:
  // With true, a failure or a break is expected to add the prompt, "key" and a line end before
  // "leave"; with false those events must be absent.
  explicit RecordingHost(bool interactive) : interactive_(interactive) {}
  void start() override { events.push_back("start"); }
  void stop() override { give_back("stop"); }
  void stop_leaving_screen() override { give_back("leave"); }
  bool interactive() override { return interactive_; }
  // Written bytes share one list with the calls, so comparing the list also proves the order, such
  // as a report written before the terminal is given back.
  void write(std::string_view bytes) override { events.push_back(std::string(bytes)); }
  void write_error(std::string_view bytes) override { events.push_back("error: " + std::string(bytes)); }
  void wait_for_key() override { events.push_back("key"); }

  std::vector<std::string> events;

 private:
  // Only the first one counts: the terminal is given back once.
  void give_back(const char* how) {
    // Both stop functions share this flag, so the list shows which of them came first, and a
    // second call adds no event.
    if (!stopped_) events.push_back(how);
    stopped_ = true;
  }

  bool interactive_;
  bool stopped_ = false;
};

// One fixed call site, passed to fail() by the cases below, makes the address in the expected
// reports known beforehand. The constants in this file that build on it must stay below it, since
// they are initialized from top to bottom.
const CallSite here = CallSite::current();
const std::string location = failure_location(here);

struct RunCase {
  const char* what;
  void (*main_sequence)();
  bool interactive;
  int status;
  std::vector<std::string> events;
};

class RunProgramTest : public ::testing::TestWithParam<RunCase> {
 protected:
  UsingMemoryFiles memory;
};

TEST_P(RunProgramTest, EndsTheRunThisWay) {
  const RunCase& c = GetParam();
  RecordingHost host(c.interactive);
  EXPECT_EQ(run_program("tollsum", "TOLLSUM ", c.main_sequence, host), c.status) << c.what;
  EXPECT_EQ(host.events, c.events) << c.what;
}

// Two blanks stand before "at": one fills "TOLLSUM " up to eight characters, the other belongs to
// " at address ".
const std::string not_found = "\r\nFile not found in module TOLLSUM  at address " + location + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Ends, RunProgramTest,
    ::testing::Values(
        RunCase{"the sequence runs out", [] {}, true, 0, {"start", "leave"}},
        RunCase{"end_program", [] { end_program(); }, true, 0, {"start", "leave"}},
        // The report and the last key on the screen, and only then the terminal given back.
        RunCase{"a failure, on a terminal",
                [] { fail(53, here); },
                true,
                53,
                {"start", not_found, "\r\nHit any key to return to system", "key", "\r\n", "leave"}},
        RunCase{"a failure, redirected", [] { fail(53, here); }, false, 53, {"start", not_found, "leave"}},
        RunCase{"a failure with its explanation, once the terminal is given back",
                [] {
                  explain_after_run("why it ended");
                  fail(53, here);
                },
                true,
                53,
                {"start", not_found, "\r\nHit any key to return to system", "key", "\r\n", "leave",
                 "error: tollsum: why it ended\n"}},
        RunCase{
            "an unknown error number",
            [] { fail(200, here); },
            false,
            200,
            {"start", "\r\nUnprintable error in module TOLLSUM  at address " + location + "\r\n", "leave"}},
        RunCase{"a break",
                [] { throw BreakStop{}; },
                true,
                130,
                {"start", "\r\n", "\r\nHit any key to return to system", "key", "\r\n", "leave"}},
        RunCase{"a break, redirected", [] { throw BreakStop{}; }, false, 130, {"start", "leave"}},
        // Asked to go from outside: the quick way, nothing left on the normal screen.
        RunCase{"a stop from outside", [] { throw OutsideStop{15}; }, true, 143, {"start", "stop"}},
        RunCase{
            "no memory", [] { throw std::bad_alloc(); }, true, 7, {"start", "stop", "\r\nOut of memory\r\n"}},
        RunCase{"a fault",
                [] { throw std::logic_error("broken"); },
                true,
                255,
                {"start", "leave", "\r\nInternal error: broken\r\n"}}));

TEST(RunProgram, TheModuleNameIsPrintedAsStored) {
  // This name fills all eight characters, so a single blank precedes "at".
  EXPECT_EQ(failure_report("TANGENT7", Failure{75, here}),
            "\r\nPath/File access error in module TANGENT7 at address " + location + "\r\n");
}

TEST(RunProgram, EveryWayOutClosesTheChannelsWithTheirBytes) {
  for (void (*sequence)() : {+[] {}, +[] { end_program(); }, +[] { fail(53); }, +[] { throw OutsideStop{1}; },
                             +[] { throw BreakStop{}; }}) {
    UsingMemoryFiles memory;
    memory.files.make_folders("/c/TEMP");
    static void (*current)();
    current = sequence;
    RecordingHost host(false);
    run_program(
        "tollsum", "TOLLSUM ",
        [] {
          open_channel("C:\\TEMP\\WORK.DAT", 1, Mode::output);
          write_bytes(1, "A");
          open_channel("C:\\TEMP\\COST.DAT", 2, Mode::append);
          write_bytes(2, "B");
          current();
        },
        host);
    EXPECT_EQ(memory.files.bytes_of("/c/TEMP/WORK.DAT"), "A");
    EXPECT_EQ(memory.files.bytes_of("/c/TEMP/COST.DAT"), "B");
    EXPECT_FALSE(channel_mode(1));
    EXPECT_FALSE(channel_mode(2));
  }
}

TEST(RunProgram, AFailureWhileClosingIsReportedAndTheRestAreClosed) {
  UsingMemoryFiles memory;
  memory.files.make_folders("/c/TEMP");
  static MemoryFileService* files;
  files = &memory.files;
  RecordingHost host(true);
  int status = run_program(
      "tollsum", "TOLLSUM ",
      [] {
        open_channel("C:\\TEMP\\A.DAT", 1, Mode::output);
        open_channel("C:\\TEMP\\B.DAT", 2, Mode::output);
        open_channel("C:\\TEMP\\C.DAT", 3, Mode::output);
        for (int channel : {1, 2, 3}) write_bytes(channel, "x");
        files->room = 1;  // only A's byte still fits
      },
      host);
  EXPECT_EQ(status, 61);
  const std::string disk_full_prefix = "\r\nDisk full in module TOLLSUM  at address ";
  ASSERT_EQ(host.events.size(), 7u);
  EXPECT_EQ(host.events[1].substr(0, disk_full_prefix.size()), disk_full_prefix);
  EXPECT_EQ(host.events[2].substr(0, disk_full_prefix.size()), disk_full_prefix);
  EXPECT_EQ(host.events[3], "\r\nHit any key to return to system");
  EXPECT_EQ(host.events[6], "leave");
  EXPECT_EQ(memory.files.bytes_of("/c/TEMP/A.DAT"), "x");
  for (int channel : {1, 2, 3}) EXPECT_FALSE(channel_mode(channel));
  EXPECT_EQ(memory.files.open_now, 0);
}

TEST(RunProgram, AFailureAfterAFailureKeepsTheFirstStatus) {
  UsingMemoryFiles memory;
  memory.files.make_folders("/c/TEMP");
  static MemoryFileService* files;
  files = &memory.files;
  RecordingHost host(false);
  int status = run_program(
      "tollsum", "TOLLSUM ",
      [] {
        open_channel("C:\\TEMP\\A.DAT", 1, Mode::output);
        write_bytes(1, "x");
        files->room = 0;
        fail(53);
      },
      host);
  EXPECT_EQ(status, 53);
  ASSERT_EQ(host.events.size(), 4u);  // start, the two reports, the terminal given back
}

// A stop from outside between two prints: both lines reach the file, and the run ends as a stop
// where it next reads. The stop stays set for the whole process, so the run is in a child.
TEST(RunProgram, AStopBetweenTwoPrintsKeepsBothLines) {
  int status = test_support::run_in_child("a run stopped between two prints", [] {
    UsingMemoryFiles memory;
    memory.files.make_folders("/c/TEMP");
    memory.files.put("/c/TEMP/IN.DAT", "more\r\n");
    platform::install_stop_signals();
    RecordingHost host(false);
    int ended = run_program(
        "tollsum", "TOLLSUM ",
        [] {
          open_channel("C:\\TEMP\\OUT.DAT", 1, Mode::output);
          open_channel("C:\\TEMP\\IN.DAT", 2, Mode::input);
          print_item(1, "FIRST", Separator::end);
          raise(SIGTERM);
          print_item(1, "SECOND", Separator::end);
          Text line;
          read_field(2, line);
          print_item(1, "NEVER", Separator::end);
        },
        host);
    bool kept = memory.files.bytes_of("/c/TEMP/OUT.DAT") == "FIRST\r\nSECOND\r\n";
    return ended == 128 + SIGTERM && kept ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace console
