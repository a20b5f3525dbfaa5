// A console for tests: a fake terminal with keys queued in advance, or a redirected standard
// output and input held in strings.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console_io.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace console {

class FakeTerminal final : public platform::Terminal {
 public:
  std::deque<platform::Key> keys;
  int beeps = 0;
  int discards = 0;
  std::vector<platform::CursorShape> shapes;  // the one shown at each key read

  void show(const platform::CellGrid&, int, int, platform::CursorShape shape) override {
    shown_shape = shape;
  }
  platform::Key read_key() override {
    shapes.push_back(shown_shape);
    if (keys.empty()) return platform::Key{platform::KeyKind::end_of_input, 0, 0};
    platform::Key key = keys.front();
    keys.pop_front();
    return key;
  }
  std::optional<platform::Key> read_key_within(int) override {
    if (keys.empty()) return std::nullopt;
    return read_key();
  }
  void discard_typeahead() override {
    ++discards;
    keys.clear();
  }
  void beep() override { ++beeps; }
  void restore() override {}

  void type(const std::string& text) {
    for (char c : text)
      keys.push_back(platform::Key{platform::KeyKind::character, static_cast<std::uint8_t>(c), 0});
  }
  void press(platform::KeyKind kind) { keys.push_back(platform::Key{kind, 0, 0}); }

 private:
  platform::CursorShape shown_shape = platform::CursorShape::underline;
};

// The console with the fake terminal on both ends.
inline void use_fake_terminal(FakeTerminal& terminal) {
  set_console_for_tests(ConsoleFakes{&terminal, true, nullptr, nullptr});
}

// Standard output and input redirected: what is written collects in `out`, `in` is read from.
struct RedirectedStreams {
  std::string out;
  std::string in;
  std::size_t next = 0;

  RedirectedStreams() {
    set_console_for_tests(ConsoleFakes{nullptr, false, [this](std::string_view bytes) { out += bytes; },
                                       [this]() -> std::optional<unsigned char> {
                                         if (next >= in.size()) return std::nullopt;
                                         return static_cast<unsigned char>(in[next++]);
                                       }});
  }
  ~RedirectedStreams() { set_console_for_tests(ConsoleFakes{}); }
  RedirectedStreams(const RedirectedStreams&) = delete;
  RedirectedStreams& operator=(const RedirectedStreams&) = delete;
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
