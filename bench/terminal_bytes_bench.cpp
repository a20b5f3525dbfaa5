// What quilldock sends to a terminal: bytes per echoed character and per printed line, and the
// CPU it takes to reach its first prompt, against /bin/true. Runs the built program on a
// pseudo-terminal of 80 x 25 under TERM=xterm-256color.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string prompt_end = "located ?";

fs::path quilldock_program() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "quilldock";
}

// A C: drive with its TEMP folder in a temporary folder, removed at the end.
struct Drive {
  Drive() {
    char pattern[] = "/tmp/quilldock-bench-XXXXXX";
    top = mkdtemp(pattern);
    fs::create_directories(top / "c" / "TEMP");
  }
  ~Drive() {
    std::error_code ignored;
    fs::remove_all(top, ignored);
  }
  fs::path top;
};

double cpu_ms(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

class PtyProgram {
 public:
  PtyProgram(const fs::path& program, const Drive& drive) {
    std::string path = program.string();
    std::string directory = (drive.top / "c" / "TEMP").string();
    std::vector<std::string> env_texts = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                          "HOME=" + drive.top.string(),
                                          "QUILLDOCK_DRIVE_C=" + (drive.top / "c").string()};
    std::vector<char*> envp;
    for (auto& e : env_texts) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {path.data(), nullptr};
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      execve(argv[0], argv, envp.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyProgram() {
    stop();
    close(master_);
  }

  // Reads until the output after `from` holds `text`; false after 5 s.
  bool read_until(const std::string& text, std::size_t from) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      poll(&p, 1, 100);
      char buffer[4096];
      ssize_t n;
      while ((n = read(master_, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;  // the program's side closed
    }
    return true;
  }

  // Reads until nothing more arrives for `quiet` (the program waits for a key again).
  void read_until_quiet(std::chrono::milliseconds quiet) {
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return;
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0 && errno != EAGAIN && errno != EINTR) return;
      if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void send(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

  // Ends the program; the CPU it used.
  double stop() {
    if (pid_ <= 0) return 0;
    kill(pid_, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    return cpu_ms(usage);
  }

  std::string output;

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

void BM_BytesPerEchoedCharacter(benchmark::State& state) {
  Drive drive;
  double bytes = 0, characters = 0;
  for (auto _ : state) {
    PtyProgram run(quilldock_program(), drive);
    if (!run.read_until(prompt_end, 0)) {
      state.SkipWithError("no prompt");
      return;
    }
    std::size_t start = run.output.size();
    // 200 characters: the reply wraps from row 12 onto rows 13 to 15.
    for (int i = 0; i < 200; ++i) {
      std::string typed(1, static_cast<char>('a' + i % 26));
      std::size_t before = run.output.size();
      run.send(typed);
      if (!run.read_until(typed, before)) {
        state.SkipWithError("no echo");
        return;
      }
    }
    bytes += static_cast<double>(run.output.size() - start);
    characters += 200;
  }
  state.counters["bytes_per_char"] = bytes / characters;
}
BENCHMARK(BM_BytesPerEchoedCharacter)->Unit(benchmark::kMillisecond)->Iterations(2);

// A refused reply prints three lines (an empty one, "Redo from start", the prompt again); twenty
// of them scroll the screen.
void BM_BytesPerPrintedLine(benchmark::State& state) {
  Drive drive;
  double bytes = 0, lines = 0;
  for (auto _ : state) {
    PtyProgram run(quilldock_program(), drive);
    if (!run.read_until(prompt_end, 0)) {
      state.SkipWithError("no prompt");
      return;
    }
    for (int i = 0; i < 20; ++i) {
      std::size_t before = run.output.size();
      run.send("a,b");
      if (!run.read_until("a,b", before)) {
        state.SkipWithError("no echo");
        return;
      }
      std::size_t after_echo = run.output.size();
      run.send("\r");
      // The screen's rows repeat, so the new prompt may need no text at all: wait for quiet.
      run.read_until_quiet(std::chrono::milliseconds(100));
      bytes += static_cast<double>(run.output.size() - after_echo);
      lines += 3;
    }
  }
  state.counters["bytes_per_line"] = bytes / lines;
}
BENCHMARK(BM_BytesPerPrintedLine)->Unit(benchmark::kMillisecond)->Iterations(2);

// CPU of the whole run up to the first prompt (ended there), and of /bin/true on the same pty.
void BM_StartUpToFirstPrompt(benchmark::State& state) {
  Drive drive;
  double quilldock_ms = 0, true_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    {
      PtyProgram run(quilldock_program(), drive);
      if (!run.read_until(prompt_end, 0)) {
        state.SkipWithError("no prompt");
        return;
      }
      quilldock_ms += run.stop();
    }
    {
      PtyProgram run("/bin/true", drive);
      run.read_until("never", 0);  // reads until the pty closes
      true_ms += run.stop();
    }
    ++runs;
  }
  state.counters["quilldock_cpu_ms"] = quilldock_ms / runs;
  state.counters["true_cpu_ms"] = true_ms / runs;
}
BENCHMARK(BM_StartUpToFirstPrompt)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
