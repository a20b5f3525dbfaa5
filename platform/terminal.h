// Showing the console's 25 x 80 screen on a real terminal and reading its keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/keys.h"

namespace platform {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

struct Cell {
  std::uint8_t character = ' ';  // code page 437
  std::uint8_t attribute = 7;
  bool operator==(const Cell&) const = default;
};

using CellGrid = std::array<std::array<Cell, screen_columns>, screen_rows>;

enum class CursorShape { underline, block };

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings the terminal up to date with the grid (rows and columns of the cursor count from 1),
  // sending only what changed since the last call. A terminal of 24 rows shows the 25 rows
  // through a view that keeps the cursor in it; a smaller one shows a request to make it larger.
  virtual void show(const CellGrid& grid, int cursor_row, int cursor_column, CursorShape shape) = 0;
  // Waits for one key; a stop signal gives KeyKind::stop.
  virtual Key read_key() = 0;
  // Waits at most timeout_ms for a key (used while a child command runs).
  virtual std::optional<Key> read_key_within(int timeout_ms) = 0;
  virtual void discard_typeahead() = 0;
  virtual void beep() = 0;
  // Gives the terminal back as it was found (also safe to call twice).
  virtual void restore() = 0;
  // The same, then the last screen shown is written to the terminal's normal screen up to its
  // last row that is not blank, so that it stays readable in the scrollback after the run.
  virtual void restore_leaving_screen() { restore(); }
};

// The terminal on standard output, or nothing when standard output or standard input is not a
// terminal (the byte-stream rules hold then), or the terminal type has no terminfo entry or cannot
// place the cursor.
std::unique_ptr<Terminal> open_terminal();

}  // namespace platform
