// The screen writer fed arbitrary child output from any place on a filled screen: the cursor
// stays on the screen (column 81 only as the deferred wrap), a shown byte lands in the cell left
// of the cursor, a tab ends on a multiple of 8, a backspace steps one column left, row 25 never
// changes once the output has left it (scrolling moves rows 1 to 24 only), and output written in
// one piece or byte by byte, as a pseudo-terminal may hand it over, gives the same screen.
//
// Input: a start row and column, then the child's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/screen.h"

namespace {

using console::rows;
using console::width;

void require(bool holds) {
  if (!holds) std::abort();
}

void fill(console::Screen& screen, int row, int column) {
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= width; ++c)
      screen.set_cell(r, c, static_cast<unsigned char>('a' + (r * 5 + c) % 26));
  screen.move_to(row, column);
}

bool is_control(unsigned char byte) {
  return byte == '\r' || byte == '\n' || byte == '\b' || byte == '\t' || byte == '\a';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int row = 1 + data[0] % rows;
  const int column = 1 + data[1] % (width + 1);
  std::string_view output(reinterpret_cast<const char*>(data + 2), size - 2);

  console::Screen whole;
  fill(whole, row, column);
  whole.write_output(output);
  require(whole.take_beep_request() == (output.find('\a') != std::string_view::npos));

  console::Screen piecewise;
  fill(piecewise, row, column);
  bool left_bottom = row < rows;
  auto bottom = piecewise.grid()[rows - 1];
  for (char c : output) {
    auto byte = static_cast<unsigned char>(c);
    const int row_before = piecewise.row();
    const int column_before = piecewise.column();
    piecewise.write_output(std::string_view(&c, 1));
    require(piecewise.row() >= 1 && piecewise.row() <= rows);
    require(piecewise.column() >= 1 && piecewise.column() <= width + 1);
    require(piecewise.take_beep_request() == (byte == '\a'));
    if (!is_control(byte)) {
      require(piecewise.column() >= 2);
      require(piecewise.cell(piecewise.row(), piecewise.column() - 1).character == byte);
    } else if (byte == '\t') {
      require(piecewise.print_column() % 8 == 0 && piecewise.print_column() > 0);
    } else if (byte == '\r') {
      require(piecewise.row() == row_before && piecewise.column() == 1);
    } else if (byte == '\b') {
      // One to the left of the column the cursor shows on (column 81 shows on column 80).
      const int shown_on = column_before > width ? width : column_before;
      require(piecewise.row() == row_before && piecewise.column() == (shown_on > 1 ? shown_on - 1 : 1));
    } else if (byte == '\a') {
      require(piecewise.row() == row_before && piecewise.column() == column_before);
    }
    if (!left_bottom && piecewise.row() != rows) {
      left_bottom = true;
      bottom = piecewise.grid()[rows - 1];
    }
    if (left_bottom) require(piecewise.row() < rows && piecewise.grid()[rows - 1] == bottom);
  }
  require(piecewise.grid() == whole.grid());
  require(piecewise.row() == whole.row() && piecewise.column() == whole.column());

  whole.after_command();
  require(whole.row() < rows);
  return 0;
}
