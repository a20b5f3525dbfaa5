// The text screen: 25 rows of 80 cells, the cursor with its deferred wrap, and the scrolling
// area of rows 1 to 24. Pure state; the terminal only shows it.
#pragma once

#include <string_view>

#include "platform/terminal.h"

namespace console {

inline constexpr int rows = platform::screen_rows;
inline constexpr int width = platform::screen_columns;
inline constexpr int scroll_bottom = rows - 1;  // row 24, the last row of the scrolling area
inline constexpr unsigned char normal_attribute = 7;

class Screen {
 public:
  Screen() : grid_(blank_grid) {}

  const platform::CellGrid& grid() const { return grid_; }
  const platform::Cell& cell(int row, int column) const { return grid_[row - 1][column - 1]; }
  // Rows and columns count from 1; column 81 means a character just went into column 80.
  int row() const { return row_; }
  int column() const { return column_; }
  // The columns already used on the cursor's row, 0 to 80.
  int print_column() const { return column_ - 1; }

  // Blanks every cell and puts the cursor at row 1, column 1.
  void clear();
  // Moves the cursor; the caller has checked the row (1..25) and column (1..80).
  void move_to(int row, int column);
  // To column 1 of the next row, scrolling rows 1 to 24 on row 24 or 25.
  void line_end();
  // Puts one character into the cursor's cell, first wrapping from column 81.
  void put(unsigned char character);
  void put_text(std::string_view characters);
  // Rows 1 to 24 move up by one; row 24 becomes blank, row 25 keeps its content.
  void scroll_up();
  // Writes a character into a cell without moving the cursor (the reply editor's redraw).
  void set_cell(int row, int column, unsigned char character);

  // A child command's output as a console shows it: CR to column 1, LF a line end, BS one to
  // the left, TAB to the next multiple of 8, BEL a beep request, any other byte its glyph.
  void write_output(std::string_view bytes);
  // After a command: a cursor left on row 25 is followed by a line end.
  void after_command();
  // True once write_output met a BEL since the last call; the caller sends the beep.
  bool take_beep_request();

 private:
  // Every cell blank: copied whole as the bytes it holds (defined out of line, so that the copy is
  // not made into a store for each cell), which costs less than filling cell by cell.
  static const platform::CellGrid blank_grid;
  platform::CellGrid grid_;
  int row_ = 1;
  int column_ = 1;
  bool beep_requested_ = false;
};

}  // namespace console
