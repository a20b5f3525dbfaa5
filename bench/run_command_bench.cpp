// run_command of an empty command line against our own interpreter, round trip (goal: under 5 ms),
// with standard output redirected and on the screen, beside a bare start of /bin/true.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "console/commands.h"
#include "console/console_io.h"
#include "console/environment.h"
#include "console/failure.h"
#include "console/host_environment.h"
#include "platform/program_starter.h"
#include "platform/self_location.h"
#include "testing/environment_wrapper.h"
#include "testing/fake_console.h"

namespace {

// Standard output and error go to /dev/null for as long as it lives, so that what the
// interpreter says does not mix with the figures.
class Quiet {
 public:
  Quiet() : saved_out_(dup(STDOUT_FILENO)), saved_error_(dup(STDERR_FILENO)) {
    fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~Quiet() {
    dup2(saved_out_, STDOUT_FILENO);
    dup2(saved_error_, STDERR_FILENO);
    close(saved_out_);
    close(saved_error_);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  int saved_out_, saved_error_;
};

bool our_interpreter(benchmark::State& state) {
  unsetenv("COMSPEC");
  std::filesystem::path command = platform::helper_folder() / "command";
  if (access(command.c_str(), X_OK) == 0) return true;
  state.SkipWithError(("no interpreter at " + command.string()).c_str());
  return false;
}

void run_timed(benchmark::State& state) {
  Quiet quiet;
  for (auto _ : state) {
    try {
      console::run_command("");
    } catch (const console::Failure& failure) {
      state.SkipWithError(("run_command failed with " + std::to_string(failure.error)).c_str());
      break;
    }
  }
}

// The host's environment with standard output taken for redirected, whatever it is.
struct NoTerminal final : console::EnvironmentWrapper {
  NoTerminal() : EnvironmentWrapper(console::host_environment()) {}
  platform::Terminal* terminal() override { return nullptr; }
  bool stdin_is_terminal() override { return false; }
};

void BM_RunCommandEmptyRedirected(benchmark::State& state) {
  if (!our_interpreter(state)) return;
  NoTerminal redirected;
  console::UsingEnvironment using_redirected(redirected);
  run_timed(state);
}
BENCHMARK(BM_RunCommandEmptyRedirected)->Unit(benchmark::kMillisecond);

// A terminal that has no keys: the interpreter, serving the operator, is told its input ended.
class NoKeys final : public platform::Terminal {
 public:
  void show(const platform::CellGrid&, int, int, platform::CursorShape) override {}
  platform::Key read_key() override { return {platform::KeyKind::end_of_input}; }
  std::optional<platform::Key> read_key_within(int) override {
    return platform::Key{platform::KeyKind::end_of_input};
  }
  void discard_typeahead() override {}
  void beep() override {}
  void restore() override {}
};

void BM_RunCommandEmptyOnScreen(benchmark::State& state) {
  if (!our_interpreter(state)) return;
  NoKeys terminal;
  console::OnFakeTerminal on_terminal(terminal);
  run_timed(state);
}
BENCHMARK(BM_RunCommandEmptyOnScreen)->Unit(benchmark::kMillisecond);

// A terminal on which the operator types nothing: each wait for keys lasts its whole time.
class IdleKeys final : public platform::Terminal {
 public:
  void show(const platform::CellGrid&, int, int, platform::CursorShape) override {}
  platform::Key read_key() override { return {platform::KeyKind::end_of_input}; }
  std::optional<platform::Key> read_key_within(int timeout_ms) override {
    usleep(static_cast<useconds_t>(timeout_ms) * 1000);
    return std::nullopt;
  }
  void discard_typeahead() override {}
  void beep() override {}
  void restore() override {}
};

// run_command's own cost, with a program that does nothing in the interpreter's place.
void BM_RunCommandWithTrueRedirected(benchmark::State& state) {
  setenv("COMSPEC", "/bin/true", 1);
  NoTerminal redirected;
  console::UsingEnvironment using_redirected(redirected);
  Quiet quiet;
  for (auto _ : state) console::run_command("DIR");
  unsetenv("COMSPEC");
}
BENCHMARK(BM_RunCommandWithTrueRedirected)->Unit(benchmark::kMillisecond);

void BM_RunCommandWithTrueOnIdleScreen(benchmark::State& state) {
  setenv("COMSPEC", "/bin/true", 1);
  IdleKeys terminal;
  console::OnFakeTerminal on_terminal(terminal);
  for (auto _ : state) console::run_command("DIR");
  unsetenv("COMSPEC");
}
BENCHMARK(BM_RunCommandWithTrueOnIdleScreen)->Unit(benchmark::kMillisecond);

// What starting any program costs here, for comparison.
void BM_StartTrue(benchmark::State& state) {
  platform::ProgramCall call{"/bin/true", {}, {}};
  for (auto _ : state) benchmark::DoNotOptimize(platform::run_with_inherited_output(call, nullptr));
}
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMillisecond);

void BM_StartTrueOnPseudoTerminal(benchmark::State& state) {
  platform::ProgramCall call{"/bin/true", {}, {}};
  platform::PseudoTerminalHandlers handlers{[](std::string_view) {}, nullptr, nullptr};
  for (auto _ : state) benchmark::DoNotOptimize(platform::run_on_pseudo_terminal(call, handlers));
}
BENCHMARK(BM_StartTrueOnPseudoTerminal)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
