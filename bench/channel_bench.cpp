// Writing 10 million short lines through a channel and reading them back with read_line, against
// plain stdio doing the same on the same disk, flushed to it as a channel is at its close.
// Goal: the channels at most 1.0x stdio.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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
    console::open_channel("C:\\LINES.TXT", 1, console::Mode::output, console::WriteBlocks::large);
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
    // A closed channel's file is on the disk (the channel flushes it at close): the same here.
    std::fflush(out);
    ::fsync(::fileno(out));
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

// Five runs of each, taken in turn (see main), so that a change in the machine's load between them
// weighs on both sides of the ratio alike.
BENCHMARK(ChannelLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(StdioLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();

// The console report, then the channels' median against stdio's as one ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (medians_.count("ChannelLines") && medians_.count("StdioLines") && medians_["StdioLines"] > 0) {
      double ratio = medians_["ChannelLines"] / medians_["StdioLines"];
      std::printf("channels / stdio over %ld lines: %.2fx (goal at most 1.0x)\n", line_count, ratio);
      add_summary_row(ratio);
    }
  }

  // make bench's table of goals (a file named by BENCH_SUMMARY): item, what, measured, goal, met, from.
  void add_summary_row(double ratio) {
    const char* summary = std::getenv("BENCH_SUMMARY");
    if (summary == nullptr || *summary == '\0') return;
    std::FILE* table = std::fopen(summary, "a");
    if (table == nullptr) return;
    std::fprintf(table,
                 "3\tchannels against stdio, %ld lines written and read\t%.0f / %.0f ms: %.2fx\t<= "
                 "1.0x\t%s\tchannel_bench\n",
                 line_count, medians_["ChannelLines"], medians_["StdioLines"], ratio,
                 ratio <= 1.0 ? "yes" : "no");
    std::fclose(table);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/qd-channel-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  scratch = folder;
  // C: is the scratch folder, set before the drives are first read.
  ::setenv("QUILLDOCK_DRIVE_C", folder, 1);
  // The two benchmarks' runs interleaved unless the command line says otherwise (a later flag wins).
  std::vector<char*> arguments(argv, argv + argc);
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleaved);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(scratch);
  return 0;
}
