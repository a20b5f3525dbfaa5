/*
 * Keeps a grid of character cells and a cursor in step. Plain text and command output both go
 * through put, which calls line_end when the cursor has passed column 80; line_end in turn scrolls
 * once the cursor is at or below the bottom of the scrolling area.
 */
#include "console/screen.h"

#include <algorithm>
#include <utility>

namespace console {

namespace {

constexpr platform::Cell blank_cell{' ', normal_attribute};

}  // namespace

const platform::CellGrid Screen::blank_grid{};

void Screen::clear() {
  grid_ = blank_grid;
  row_ = 1;
  column_ = 1;
}

void Screen::move_to(int row, int column) {
  row_ = row;
  column_ = column;
}

void Screen::scroll_up() {
  // Copies from the top down, so each row is read before it is overwritten; the last copy moves
  // row 24 into row 23.
  for (int r = 0; r + 1 < scroll_bottom; ++r) grid_[r] = grid_[r + 1];
  grid_[scroll_bottom - 1].fill(blank_cell);
}

void Screen::line_end() {
  column_ = 1;
  if (row_ >= scroll_bottom) {
    // Row 24 scrolls in place; row 25 lies outside the area, so its line end lands on row 24.
    scroll_up();
    row_ = scroll_bottom;
  } else {
    ++row_;
  }
}

void Screen::put(unsigned char character) {
  if (column_ > width) line_end();
  grid_[row_ - 1][column_ - 1] = platform::Cell{character, normal_attribute};
  ++column_;
}

void Screen::put_text(std::string_view characters) {
  for (char c : characters) put(static_cast<unsigned char>(c));
}

void Screen::set_cell(int row, int column, unsigned char character) {
  grid_[row - 1][column - 1] = platform::Cell{character, normal_attribute};
}

void Screen::write_output(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '\r': column_ = 1; break;
      case '\n': line_end(); break;
      case '\b':
        // Column 81 shows on column 80, so one to the left is column 79.
        column_ = std::max(1, std::min(column_, width) - 1);
        break;
      case '\t':
        // Writes before testing, so a tab at a multiple of 8 still moves: with 8 columns used it
        // puts eight spaces and stops at 16.
        do put(' ');
        while (print_column() % 8 != 0);
        break;
      case '\a': beep_requested_ = true; break;
      default: put(byte);
    }
  }
}

void Screen::after_command() {
  if (row_ == rows) line_end();
}

bool Screen::take_beep_request() { return std::exchange(beep_requested_, false); }

}  // namespace console
