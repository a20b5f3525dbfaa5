// The reply line editor: a reply of at most 255 characters edited by keys, echoed on the
// screen from where the prompt ended, wrapping onto further rows and scrolling like printed text.
#pragma once

#include <string_view>

#include "console/screen.h"
#include "console/text.h"
#include "platform/keys.h"

namespace console {

inline constexpr int max_reply_length = 255;

class ReplyEditor {
 public:
  enum class Step { editing, beep, enter, break_key };

  // The reply starts empty, in overwrite mode, at the screen's cursor.
  explicit ReplyEditor(Screen& screen);

  // One key: the reply, its echo and the screen's cursor follow it. A refused key asks for a
  // beep; Enter and the break end the reply (the break leaves the cursor at the reply's end).
  Step feed(const platform::Key& key);

  const Text& reply() const { return reply_; }
  int cursor() const { return cursor_; }
  bool insert_mode() const { return insert_; }

  // Puts the screen's cursor right after the reply's last character (column 81 when that is in
  // column 80), so that a line end from there starts the row below the reply.
  void place_after_reply();

 private:
  void put_character(unsigned char c, bool& refused);
  void erase(int from, int count);
  void redraw_from(int position);
  void show_cursor();
  // Scrolls until the screen row of a reply position is on the screen.
  void make_visible(int position);
  int row_of(int position) const;
  int column_of(int position) const;

  Screen& screen_;
  int start_row_;
  int start_offset_;  // columns used on the start row before the reply, 0 to 80
  Text reply_;
  int cursor_ = 0;
  int shown_ = 0;  // reply cells the echo used so far
  bool insert_ = false;
};

}  // namespace console
