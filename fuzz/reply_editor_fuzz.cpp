// The reply editor fed arbitrary keys, from any place on a filled screen: the reply never passes
// 255 characters, its cursor stays within it, the screen's cursor stands on the reply's cursor,
// the echo on the screen is the reply (and cells it no longer uses are blank), and row 25 is left
// alone by a reply begun above it. Enter and the break end one reply and start the next below it.
//
// Input: a start row and column, then one key a byte (the redirected-input key bytes; NUL stands
// for Del and byte 30 for a function key, which have no byte of their own there).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "console/key_bytes.h"
#include "console/reply_editor.h"
#include "console/screen.h"

namespace {

using console::rows;
using console::width;

platform::Key key_of(std::uint8_t byte) {
  if (byte == 0) return platform::Key{platform::KeyKind::del, 0, 0};
  if (byte == 30) return platform::Key{platform::KeyKind::function, 0, 0};
  return console::key_of_byte(byte);
}

void require(bool holds) {
  if (!holds) std::abort();
}

// The cell at a linear screen offset (row 1 column 1 is 0).
unsigned char cell_at(const console::Screen& screen, int offset) {
  return screen.cell(offset / width + 1, offset % width + 1).character;
}

struct Reply {
  console::Screen& screen;
  int start_offset;  // columns used on the start row before the reply
  bool began_above_bottom;
  platform::CellGrid bottom_before;
  console::ReplyEditor editor;
  int longest = 0;

  explicit Reply(console::Screen& s)
      : screen(s),
        start_offset(s.print_column()),
        began_above_bottom(s.row() < rows),
        bottom_before(s.grid()),
        editor(s) {}

  // Where the reply's first character stands, as a linear offset: found from the screen's
  // cursor, which must stand on the reply's cursor.
  int base() const {
    require(screen.row() >= 1 && screen.row() <= rows);
    require(screen.column() >= 1 && screen.column() <= width);
    return (screen.row() - 1) * width + screen.column() - 1 - editor.cursor();
  }

  void check() {
    const console::Text& reply = editor.reply();
    const int length = static_cast<int>(reply.size());
    require(length <= console::max_reply_length);
    require(editor.cursor() >= 0 && editor.cursor() <= length);
    if (length > longest) longest = length;
    const int first = base();
    require(first >= 0);
    for (int i = 0; i < longest; ++i) {
      int at = first + i;
      require(at < rows * width);
      if (began_above_bottom) require(at < (rows - 1) * width);
      unsigned char expected = i < length ? static_cast<unsigned char>(reply[i]) : ' ';
      require(cell_at(screen, at) == expected);
    }
    if (began_above_bottom) require(screen.grid()[rows - 1] == bottom_before[rows - 1]);
  }

  // Enter or the break: the cursor goes right after the reply's last character.
  void finish() {
    const int length = static_cast<int>(editor.reply().size());
    const int first = base();
    editor.place_after_reply();
    int offset = start_offset + length;
    int after = first + length;
    if (offset > 0 && offset % width == 0) {
      require(screen.row() == after / width && screen.column() == width + 1);
    } else {
      require(screen.row() == after / width + 1 && screen.column() == after % width + 1);
    }
    screen.line_end();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  console::Screen screen;
  // A screen full of text, so that a cell the echo forgot to write or to blank shows.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= width; ++c)
      screen.set_cell(r, c, static_cast<unsigned char>('A' + (r * 7 + c) % 26));
  screen.move_to(1 + data[0] % rows, 1 + data[1] % (width + 1));

  auto reply = std::make_unique<Reply>(screen);
  for (std::size_t i = 2; i < size; ++i) {
    console::ReplyEditor::Step step = reply->editor.feed(key_of(data[i]));
    reply->check();
    if (step == console::ReplyEditor::Step::enter || step == console::ReplyEditor::Step::break_key) {
      reply->finish();
      reply = std::make_unique<Reply>(screen);
    }
  }
  return 0;
}
