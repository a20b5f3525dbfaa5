// Writing 10 million short lines through a channel and reading them back with read_line, against
// plain stdio doing the same on the same disk. Goal: the channels within 2x of stdio.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/channels.h"
#include "console/field_reading.h"

namespace {

constexpr long line_count = 10'000'000;

std::filesystem::path scratch;

// "FILE0001234.ZIP" and a line end: about the length of a file-list line.
void make_line(long i, char* line) { std::snprintf(line, 32, "FILE%07ld.ZIP\r\n", i % 10'000'000); }

void ChannelLines(benchmark::State& state) {
  char line[32];
  for (auto _ : state) {
    console::open_channel("C:\\LINES.TXT", 1, console::Mode::output);
    for (long i = 0; i < line_count; ++i) {
      make_line(i, line);
      console::write_bytes(1, line);
    }
    console::close_channel({1});

    console::open_channel("C:\\LINES.TXT", 1, console::Mode::input);
    console::Text text;
    long lines = 0;
    while (!console::at_end(1)) {
      console::read_line(1, text);
      ++lines;
    }
    console::close_channel({1});
    if (lines != line_count) state.SkipWithError("lines lost");
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * line_count);
}

void StdioLines(benchmark::State& state) {
  std::string path = (scratch / "STDIO.TXT").string();
  char line[32];
  for (auto _ : state) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    for (long i = 0; i < line_count; ++i) {
      make_line(i, line);
      std::fputs(line, out);
    }
    std::fclose(out);

    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::string text;
    long lines = 0;
    while (std::fgets(line, sizeof line, in)) {
      text.assign(line);
      if (text.size() >= 2)
        text.resize(text.size() - 2);  // the line without its CR LF, as read_line gives it
      ++lines;
    }
    std::fclose(in);
    if (lines != line_count) state.SkipWithError("lines lost");
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * line_count);
}

BENCHMARK(ChannelLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(StdioLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/qd-channel-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  scratch = folder;
  // C: is the scratch folder, set before the drives are first read.
  ::setenv("QUILLDOCK_DRIVE_C", folder, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch);
  return 0;
}
