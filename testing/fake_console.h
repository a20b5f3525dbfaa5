// A console for tests: the fake terminal with keys queued in advance, or a redirected standard
// output and input held in strings; each in place for as long as it lives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console_io.h"
#include "console/environment.h"
#include "testing/environment_wrapper.h"
#include "testing/fake_terminal.h"

namespace console {

using test_support::FakeTerminal;

// The console on the fake terminal (or another of the test's), at both ends.
class OnFakeTerminal {
 public:
  explicit OnFakeTerminal(platform::Terminal& terminal) : environment_(environment(), terminal) {}
  OnFakeTerminal(const OnFakeTerminal&) = delete;
  OnFakeTerminal& operator=(const OnFakeTerminal&) = delete;

 private:
  struct OnTerminal final : console::EnvironmentWrapper {
    OnTerminal(console::Environment& target, platform::Terminal& shown)
        : EnvironmentWrapper(target), shown(shown) {}
    platform::Terminal* terminal() override { return &shown; }
    bool stdin_is_terminal() override { return true; }
    platform::Terminal& shown;
  };
  OnTerminal environment_;
  UsingEnvironment using_{environment_};
};

// Standard output and input redirected: what is written collects in `out`, `in` is read from.
class RedirectedStreams {
 public:
  RedirectedStreams() = default;
  RedirectedStreams(const RedirectedStreams&) = delete;
  RedirectedStreams& operator=(const RedirectedStreams&) = delete;

  std::string out;
  std::vector<std::string> writes;  // out, as it came, one entry a write
  std::string in;
  std::size_t next = 0;

 private:
  struct Streams final : console::EnvironmentWrapper {
    Streams(console::Environment& target, RedirectedStreams& held) : EnvironmentWrapper(target), held(held) {}
    platform::Terminal* terminal() override { return nullptr; }
    bool stdin_is_terminal() override { return false; }
    bool write_stdout(std::string_view bytes) override {
      held.out += bytes;
      held.writes.emplace_back(bytes);
      return true;
    }
    std::optional<unsigned char> read_stdin_byte() override {
      if (held.next >= held.in.size()) return std::nullopt;
      return static_cast<unsigned char>(held.in[held.next++]);
    }
    RedirectedStreams& held;
  };
  Streams environment_{environment(), *this};
  UsingEnvironment using_{environment_};
};

// The text of a screen row, trailing blanks kept.
inline std::string row_text(const Screen& s, int row) {
  std::string text;
  for (int column = 1; column <= width; ++column) text += static_cast<char>(s.cell(row, column).character);
  return text;
}

inline std::string trimmed_row(const Screen& s, int row) {
  std::string text = row_text(s, row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace console
