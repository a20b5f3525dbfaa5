// A terminal for tests: keys queued in advance, and a record of what it was shown and asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace test_support {

class FakeTerminal final : public platform::Terminal {
 public:
  std::deque<platform::Key> keys;  // handed out one a read; then the end of input
  int beeps = 0;
  int discards = 0;
  int shown = 0;
  platform::CellGrid last_shown{};
  std::vector<platform::CursorShape> shapes;  // the one shown at each key read

  void show(const platform::CellGrid& grid, int, int, platform::CursorShape shape) override {
    last_shown = grid;
    ++shown;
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

}  // namespace test_support
