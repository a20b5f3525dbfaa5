#include "platform/program_starter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "testing/child_run.h"
#include "testing/files.h"
#include "testing/processes.h"
#include "testing/redirected.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

using test_support::ScratchFolder;

// A shell script as the program: the tests' stand-in for the interpreter and its children.
ProgramCall script(const std::string& body, std::vector<std::string> environment = {"PATH=/usr/bin:/bin"}) {
  return ProgramCall{"/bin/sh", {"-c", body}, std::move(environment)};
}

// Collects the child's output and answers the key question from a script of its own: each entry
// waits until the output holds `after`, then gives its keys once.
struct Session {
  struct Step {
    std::string after;
    ChildKeys keys;
  };
  std::vector<Step> steps;
  std::string output;
  std::size_t next = 0;
  bool input_ended = false;
  bool asked_after_end = false;

  PseudoTerminalHandlers handlers() {
    return {[this](std::string_view chunk) { output.append(chunk); },
            [this](int wait_ms) {
              if (input_ended) asked_after_end = true;
              if (next < steps.size() && output.find(steps[next].after) != std::string::npos) {
                input_ended = steps[next].keys.input_ended;
                return steps[next++].keys;
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
              return ChildKeys{};
            },
            nullptr};
  }
};

TEST(ProgramStarterPty, OutputArgumentsEnvironmentAndStatusComeThrough) {
  struct Case {
    const char* name;
    ProgramCall call;
    std::string expected_output;
    int expected_status;
  };
  const Case cases[] = {
      {"lines end as on a terminal", script("printf 'one\\ntwo'; exit 3"), "one\r\ntwo", 3},
      // Each argument reaches the program as it stands: nothing is split or expanded by a shell.
      {"arguments as given",
       ProgramCall{"/bin/sh", {"-c", "printf '[%s]' \"$@\"", "zero", "a b;c", "$(id)", "-x"}, {}},
       "[a b;c][$(id)][-x]", 0},
      {"only the given environment",
       script("printf '%s/%s/%s' \"$TERM\" \"$QD_X\" \"${HOME-unset}\"", {"TERM=dumb", "QD_X=1"}),
       "dumb/1/unset", 0},
      {"a terminal of 25 x 80", ProgramCall{"/bin/stty", {"size"}, {}}, "25 80\r\n", 0},
      {"killed by a signal", script("kill -9 $$"), "", 137},
  };
  for (const Case& c : cases) {
    Session session;
    ProgramEnd end = run_on_pseudo_terminal(c.call, session.handlers());
    EXPECT_TRUE(end.started.ok()) << c.name;
    EXPECT_EQ(session.output, c.expected_output) << c.name;
    EXPECT_EQ(end.status, c.expected_status) << c.name;
  }
}

TEST(ProgramStarter, ProgramThatCannotStartIsReported) {
  ScratchFolder scratch;
  std::filesystem::path plain = scratch.file("plain.txt", "not a program");
  for (const std::filesystem::path& program : {scratch.path() / "missing", plain, scratch.path()}) {
    Session session;
    ProgramEnd on_terminal = run_on_pseudo_terminal({program, {}, {}}, session.handlers());
    EXPECT_FALSE(on_terminal.started.ok()) << program;
    ProgramEnd inherited = run_with_inherited_output({program, {}, {}}, nullptr);
    EXPECT_FALSE(inherited.started.ok()) << program;
    EXPECT_TRUE(inherited.started.message().starts_with(program.string() + ": "))
        << inherited.started.message();
    bool any_output = false;
    ProgramEnd captured = run_captured(
        {program, {}, {}}, [&](std::string_view) { any_output = true; }, true);
    EXPECT_FALSE(captured.started.ok()) << program;
    EXPECT_FALSE(any_output) << program;
  }
}

TEST(ProgramStarterPty, KeysReachTheChild) {
  Session session;
  session.steps = {{"ready", {"abc\r", 0}}};
  ProgramEnd end =
      run_on_pseudo_terminal(script("echo ready; read line; echo \"got:$line\""), session.handlers());
  EXPECT_EQ(end.status, 0);
  // The pseudo-terminal echoes the typed line, as a terminal does.
  EXPECT_NE(session.output.find("abc\r\n"), std::string::npos) << session.output;
  EXPECT_NE(session.output.find("got:abc"), std::string::npos) << session.output;
}

TEST(ProgramStarterPty, EndOfInputReachesTheChildAndEndsTheQuestions) {
  Session session;
  session.steps = {{"ready", {"\x04", 0, true}}};
  ProgramEnd end =
      run_on_pseudo_terminal(script("echo ready; read line || echo ended; sleep 0.2"), session.handlers());
  EXPECT_EQ(end.status, 0);
  EXPECT_NE(session.output.find("ended"), std::string::npos) << session.output;
  // Once the input ended the child was waited for without asking for keys again.
  EXPECT_TRUE(session.input_ended);
  EXPECT_FALSE(session.asked_after_end);
}

TEST(ProgramStarterPty, StopFromTheSignalFlagEndsTheChild) {
  std::string output;
  PseudoTerminalHandlers handlers{[&](std::string_view chunk) { output.append(chunk); }, nullptr,
                                  [&] { return output.find("ready") != std::string::npos ? SIGHUP : 0; }};
  ProgramEnd end = run_on_pseudo_terminal(script("echo ready; exec sleep 60"), handlers);
  EXPECT_EQ(end.stop_signal, SIGHUP);
  EXPECT_EQ(end.status, 128 + SIGTERM);
}

std::atomic<int> interrupts_here{0};

TEST(ProgramStarterPty, CtrlCReachesTheChildOnly) {
  struct sigaction count {
  }, before{};
  count.sa_handler = [](int) { ++interrupts_here; };
  sigemptyset(&count.sa_mask);
  sigaction(SIGINT, &count, &before);
  interrupts_here = 0;

  Session session;
  session.steps = {{"ready", {"\x03", 0}}};
  ProgramEnd end = run_on_pseudo_terminal(
      script("trap 'echo interrupted; exit 5' INT; echo ready; while :; do sleep 0.05; done"),
      session.handlers());
  sigaction(SIGINT, &before, nullptr);

  EXPECT_EQ(end.status, 5);
  EXPECT_NE(session.output.find("interrupted"), std::string::npos) << session.output;
  EXPECT_EQ(interrupts_here, 0);
}

TEST(ProgramStarterPty, ChildThatClosesItsOutputEarlyIsStillWaitedFor) {
  Session session;
  ScratchFolder scratch;
  std::filesystem::path mark = scratch.path() / "finished";
  ProgramEnd end = run_on_pseudo_terminal(
      script("echo before; exec >&- 2>&- <&-; sleep 0.3; : > '" + mark.string() + "'; exit 4"),
      session.handlers());
  EXPECT_EQ(end.status, 4);
  EXPECT_EQ(session.output, "before\r\n");
  // The run ended only once the child had done its work.
  EXPECT_TRUE(std::filesystem::exists(mark));
}

TEST(ProgramStarterPty, GrandchildHoldingTheTerminalDoesNotHoldUpTheRun) {
  Session session;
  ProgramEnd end = run_on_pseudo_terminal(script("sleep 60 & echo done"), session.handlers());
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(session.output, "done\r\n");
}

// For as long as it lives: SIGUSR2 blocked, SIGUSR1 ignored and descriptor 57 open without
// close-on-exec, none of which a started program may keep.
class SignalsAndDescriptorsAChildMustNotInherit {
 public:
  SignalsAndDescriptorsAChildMustNotInherit() {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    sigprocmask(SIG_BLOCK, &blocked, &before_mask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGUSR1, &ignore, &before_usr1_);
    leaked_ = dup2(STDERR_FILENO, 57);
  }
  ~SignalsAndDescriptorsAChildMustNotInherit() {
    close(leaked_);
    sigaction(SIGUSR1, &before_usr1_, nullptr);
    sigprocmask(SIG_SETMASK, &before_mask_, nullptr);
  }
  SignalsAndDescriptorsAChildMustNotInherit(const SignalsAndDescriptorsAChildMustNotInherit&) = delete;
  SignalsAndDescriptorsAChildMustNotInherit& operator=(const SignalsAndDescriptorsAChildMustNotInherit&) =
      delete;

 private:
  sigset_t before_mask_{};
  struct sigaction before_usr1_ {};
  int leaked_ = -1;
};

TEST(ProgramStarterPty, ChildStartsWithDefaultSignalsAndNoInheritedDescriptors) {
  SignalsAndDescriptorsAChildMustNotInherit disturbed;

  Session session;
  ProgramEnd end = run_on_pseudo_terminal({"/bin/grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"}, {}},
                                          session.handlers());
  Session descriptors;
  run_on_pseudo_terminal({"/bin/ls", {"/proc/self/fd"}, {}}, descriptors.handlers());

  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(session.output, "SigBlk:\t0000000000000000\r\nSigIgn:\t0000000000000000\r\n");
  EXPECT_EQ(descriptors.output.find("57"), std::string::npos) << descriptors.output;
}

// The child starts in our memory and resets every signal before its exec: our own mask and
// dispositions stay as they were, whichever way it was started.
TEST(ProgramStarter, StartingLeavesOurSignalStateAsItWas) {
  SignalsAndDescriptorsAChildMustNotInherit disturbed;
  struct sigaction handled {};
  handled.sa_handler = [](int) {};
  sigemptyset(&handled.sa_mask);
  struct sigaction before_hup {};
  sigaction(SIGHUP, &handled, &before_hup);
  sigset_t mask_before;
  sigprocmask(SIG_SETMASK, nullptr, &mask_before);

  Session session;
  EXPECT_EQ(run_on_pseudo_terminal(script("exit 0"), session.handlers()).status, 0);
  EXPECT_EQ(run_on_pseudo_terminal(script("exit 0"), {}).status, 0);
  EXPECT_EQ(run_captured(script("exit 0"), nullptr, false).status, 0);
  int nothing = open("/dev/null", O_RDWR);
  {
    test_support::Redirected redirected(nothing, nothing);
    EXPECT_EQ(run_with_inherited_output(script("exit 4"), nullptr).status, 4);
  }
  close(nothing);

  sigset_t mask_after;
  sigprocmask(SIG_SETMASK, nullptr, &mask_after);
  for (int signal_number = 1; signal_number < SIGRTMIN; ++signal_number)
    EXPECT_EQ(sigismember(&mask_after, signal_number), sigismember(&mask_before, signal_number))
        << signal_number;
  struct sigaction now {};
  sigaction(SIGUSR1, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, handled.sa_handler);
  sigaction(SIGHUP, &before_hup, nullptr);
}

TEST(ProgramStarterPty, StopEndsTheWholeProcessGroupEvenWhenTermIsIgnored) {
  Session session;
  session.steps = {{"ready", {"", SIGTERM}}};
  // The child ignores SIGTERM, so only SIGKILL ends it, at the grace's end.
  ProgramEnd end =
      run_on_pseudo_terminal(script("trap '' TERM; sleep 60 & echo \"ready $!\"; wait"), session.handlers());
  EXPECT_EQ(end.stop_signal, SIGTERM);
  EXPECT_EQ(end.status, 128 + SIGKILL);
  std::istringstream words(session.output.substr(session.output.find("ready")));
  std::string ready;
  pid_t grandchild = 0;
  words >> ready >> grandchild;
  ASSERT_GT(grandchild, 0) << session.output;
  EXPECT_TRUE(test_support::eventually([&] { return test_support::process_gone(grandchild); }));
}

using test_support::Redirected;

TEST(ProgramStarterInherited, ChildWritesToOurOutputAndNeverReadsOurInput) {
  ScratchFolder scratch;
  std::filesystem::path transcript = scratch.path() / "transcript";
  int replies[2];
  ASSERT_EQ(pipe(replies), 0);
  ASSERT_EQ(write(replies[1], "reply\n", 6), 6);
  close(replies[1]);
  int output = open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ProgramEnd end;
  {
    Redirected redirected(replies[0], output);
    end = run_with_inherited_output(script("echo out; cat; echo \"$TERM\"", {"TERM=x"}), nullptr);
  }
  close(output);
  char left[16] = {};
  ssize_t got = read(replies[0], left, sizeof left);
  close(replies[0]);

  EXPECT_TRUE(end.started.ok());
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(test_support::read_file(transcript), "out\nx\n");
  EXPECT_EQ(std::string(left, got > 0 ? static_cast<std::size_t>(got) : 0), "reply\n");
}

TEST(ProgramStarterInherited, StopEndsTheChildsGroup) {
  int asked = 0;
  ProgramEnd end = run_with_inherited_output(script("sleep 60"), [&] { return ++asked > 2 ? SIGHUP : 0; });
  EXPECT_EQ(end.stop_signal, SIGHUP);
  EXPECT_EQ(end.status, 128 + SIGTERM);
}

TEST(ProgramStarterInherited, StatusIsGivenBack) {
  EXPECT_EQ(run_with_inherited_output(script("exit 7"), nullptr).status, 7);
}

// In a forked copy of the test program: a session of its own whose controlling terminal is a
// new pseudo-terminal with `stty tostop` set, as an operator's terminal may be. Standard error is
// that terminal; standard input and output too when `output_on_terminal`, else /dev/null and a
// file. The master end, or -1.
int on_own_terminal_with_tostop(bool output_on_terminal, const std::filesystem::path& output_file) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  if (ioctl(slave, TIOCSCTTY, 0) != 0) return -1;
  termios settings{};
  tcgetattr(slave, &settings);
  settings.c_lflag |= TOSTOP;
  tcsetattr(slave, TCSANOW, &settings);
  int input = output_on_terminal ? slave : open("/dev/null", O_RDONLY);
  int output = output_on_terminal ? slave : open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(slave, STDERR_FILENO);
  fcntl(master, F_SETFL, O_NONBLOCK);
  return master;
}

// Runs the body in a new session: in a child of the forked copy, which leads a process group
// and so cannot start one. The body's result, or 128 plus the signal that ended it.
int in_new_session(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(setsid() < 0 ? 89 : body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return 88;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Without a terminal of our own (a scripted run) the child has none either: /dev/tty is refused,
// its input is empty, and its writes to the operator's terminal never stop it.
TEST(ProgramStarterInherited, InAScriptedRunTheChildHasNoTerminalAndReadsNothing) {
  ScratchFolder scratch;
  std::filesystem::path transcript = scratch.path() / "transcript";
  int status = test_support::run_in_child("a scripted run on a terminal with tostop", [&] {
    return in_new_session([&] {
      if (on_own_terminal_with_tostop(false, transcript) < 0) return 90;
      ProgramEnd end = run_with_inherited_output(
          script("if (: </dev/tty) 2>/dev/null; then echo reached the terminal; else echo no terminal; fi; "
                 "read line && echo \"read $line\" || echo input ended; echo an error >&2; echo written"),
          nullptr);
      return end.started.ok() ? end.status : 91;
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test_support::read_file(transcript), "no terminal\ninput ended\nwritten\n");
}

// On a terminal the child is its foreground job while it runs (tostop does not stop its writes,
// and it may read the terminal), and the terminal comes back to us afterwards.
TEST(ProgramStarterInherited, OnATerminalTheChildIsItsForegroundJobAndGivesItBack) {
  ScratchFolder scratch;
  std::filesystem::path seen = scratch.path() / "seen";
  int status = test_support::run_in_child("a run on a terminal with tostop", [&] {
    return in_new_session([&] {
      int master = on_own_terminal_with_tostop(true, {});
      if (master < 0) return 90;
      // Fields 5 and 8 of /proc/PID/stat: the process group and the terminal's foreground group.
      ProgramEnd end = run_with_inherited_output(
          script("set -- $(cat /proc/$$/stat); [ \"$5\" = \"$8\" ] && echo foreground; echo drawn >&2"),
          nullptr);
      if (!end.started.ok() || end.status != 0) return 91;
      if (tcgetpgrp(STDOUT_FILENO) != getpgrp()) return 92;
      char buffer[256];
      ssize_t got = read(master, buffer, sizeof buffer);
      test_support::write_file(seen, std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0));
      return 0;
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test_support::read_file(seen), "foreground\r\ndrawn\r\n");
}

// A child that is stopped (Ctrl-Z on its terminal, SIGSTOP) is continued rather than waited for.
TEST(ProgramStarterInherited, AStoppedChildIsContinued) {
  int status = test_support::run_in_child("a child that stops itself", [] {
    return run_with_inherited_output(script("kill -STOP $$; exit 3"), nullptr).status;
  });
  EXPECT_EQ(status, 3);
}

// A pseudo-terminal that nobody types into is no controlling terminal, and the input is empty.
TEST(ProgramStarterPty, WithoutKeysTheChildHasNoTerminalToReadAndItsInputIsEmpty) {
  ScratchFolder scratch;
  std::filesystem::path seen = scratch.path() / "seen";
  int status = test_support::run_in_child("a child on a terminal without keys", [&] {
    std::string output;
    PseudoTerminalHandlers handlers{[&](std::string_view chunk) { output.append(chunk); }, nullptr, nullptr};
    ProgramEnd end = run_on_pseudo_terminal(
        script("if (: </dev/tty) 2>/dev/null; then echo reached; else echo no terminal; fi; "
               "read line || echo input ended; [ -t 1 ] && echo drawn"),
        handlers);
    test_support::write_file(seen, output);
    return end.status;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test_support::read_file(seen), "no terminal\r\ninput ended\r\ndrawn\r\n");
}

std::string captured_output(const ProgramCall& call, bool keep_errors, int* status = nullptr) {
  std::string output;
  ProgramEnd end = run_captured(
      call, [&](std::string_view chunk) { output.append(chunk); }, keep_errors);
  EXPECT_TRUE(end.started.ok());
  if (status) *status = end.status;
  return output;
}

TEST(ProgramStarterCaptured, OutputAndStatusComeBackAsWritten) {
  int status = 0;
  // More than one pipe's worth, with bare line feeds that no terminal turns into CR LF.
  std::string output =
      captured_output(script("yes 0123456789 | head -c 200000; printf '\n'; exit 7"), true, &status);
  EXPECT_EQ(status, 7);
  ASSERT_EQ(output.size(), 200001u);
  EXPECT_EQ(output.substr(0, 11), "0123456789\n");
  EXPECT_EQ(captured_output(script("kill -TERM $$"), true, &status), "");
  EXPECT_EQ(status, 128 + SIGTERM);
}

TEST(ProgramStarterCaptured, InputIsNothingAndErrorsAreKeptOrDropped) {
  const std::string our_errors = std::filesystem::read_symlink("/proc/self/fd/2").string();
  EXPECT_EQ(captured_output(script("readlink /proc/self/fd/0"), true), "/dev/null\n");
  EXPECT_EQ(captured_output(script("readlink /proc/self/fd/2"), false), "/dev/null\n");
  EXPECT_EQ(captured_output(script("readlink /proc/self/fd/2"), true), our_errors + "\n");
}

TEST(ProgramStarterCaptured, ChildStartsWithDefaultSignalsAndNoInheritedDescriptors) {
  SignalsAndDescriptorsAChildMustNotInherit disturbed;

  std::string signals =
      captured_output({"/bin/grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"}, {}}, true);
  std::string descriptors = captured_output({"/bin/ls", {"/proc/self/fd"}, {}}, true);

  EXPECT_EQ(signals, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  EXPECT_EQ(descriptors.find("57"), std::string::npos) << descriptors;
}

}  // namespace
}  // namespace platform
