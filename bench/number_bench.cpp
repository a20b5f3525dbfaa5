// number_text beside std::to_chars(float), and read_number beside strtod, over the same mix of
// values: costs and area numbers as the programs print and read them, fractions, and floats of
// every magnitude. Each iteration handles one value, so the time per iteration is per call.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/number_syntax.h"
#include "console/number_text.h"

namespace {

// Each call seeds the generator with 42, so the number_text and to_chars benchmarks walk the same
// 1024 values in the same order. The four kinds take turns by index, 256 of each.
std::vector<float> value_mix() {
  std::vector<float> values;
  std::mt19937 random(42);
  std::uniform_int_distribution<int> small(0, 999);
  std::uniform_real_distribution<float> fraction(0.0f, 100.0f);
  std::uniform_real_distribution<float> magnitude(-40.0f, 38.0f);
  for (int i = 0; i < 1024; ++i) {
    switch (i % 4) {
      case 0: values.push_back(static_cast<float>(small(random))); break;         // costs, areas
      case 1: values.push_back(static_cast<float>(small(random)) / 4.0f); break;  // 2.5, .25
      case 2: values.push_back(fraction(random)); break;                          // 7 digits
      // Exponents from -40 to 38 reach below the smallest normal float (about 1.2e-38) yet stay
      // under the largest (about 3.4e38), so subnormals occur but no infinity.
      default: values.push_back(std::pow(10.0f, magnitude(random))); break;       // any size
    }
  }
  return values;
}

// The 1024 printed values come first, then 256 typed replies cycling through the ten literals:
// 1280 texts in all.
std::vector<std::string> text_mix() {
  std::vector<std::string> texts;
  for (float value : value_mix()) texts.push_back(console::number_text(value));
  const char* typed[] = {"5", "12", "2.5", "-3.75", "1E3", "100", "0", ".25", "999", "1 000"};
  for (int i = 0; i < 256; ++i) texts.emplace_back(typed[i % 10]);
  return texts;
}

void number_text(benchmark::State& state) {
  auto values = value_mix();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::number_text(values[i]));
    // The index wraps, since the library may run more iterations than there are values.
    i = (i + 1) % values.size();
  }
}
BENCHMARK(number_text);

void to_chars_float(benchmark::State& state) {
  auto values = value_mix();
  std::size_t i = 0;
  char buffer[32];
  for (auto _ : state) {
    auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
    benchmark::DoNotOptimize(result.ptr);
    // Makes the compiler treat the buffer's bytes as read, so that it cannot drop the writes to
    // it.
    benchmark::ClobberMemory();
    i = (i + 1) % values.size();
  }
}
BENCHMARK(to_chars_float);

// Adds the building of a string to the conversion, a cost to_chars_float leaves out.
void to_chars_float_into_string(benchmark::State& state) {
  auto values = value_mix();
  std::size_t i = 0;
  for (auto _ : state) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
    benchmark::DoNotOptimize(std::string(buffer, result.ptr));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(to_chars_float_into_string);

void read_number(benchmark::State& state) {
  auto texts = text_mix();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::read_number(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(read_number);

// Not the same work on every text: strtod stops at the blank in "1 000" and gives 1.
void strtod_double(benchmark::State& state) {
  auto texts = text_mix();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strtod(texts[i].c_str(), nullptr));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(strtod_double);

}  // namespace

BENCHMARK_MAIN();
