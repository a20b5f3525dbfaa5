/*
 * Edits a reply key by key and keeps its echo on the screen in step. feed changes the text,
 * redraws from the first changed position and then places the cursor. Positions count from 0
 * within the reply and are turned into rows and columns from the start row and offset, so
 * scrolling has to adjust the start row alone. shown_ remembers how many cells the echo used,
 * which lets a shorter reply blank what it no longer needs.
 */
#include "console/reply_editor.h"

#include <algorithm>

#include "platform/ascii.h"

namespace console {

namespace {

bool is_word_character(unsigned char c) { return platform::is_ascii_letter_or_digit(static_cast<char>(c)); }

}  // namespace

ReplyEditor::ReplyEditor(Screen& screen)
    : screen_(screen), start_row_(screen.row()), start_offset_(screen.print_column()) {}

// With start row 5 and offset 70, position 9 is row 5, column 80, and position 10 is row 5 + 80 /
// 80 = 6, column 1.
int ReplyEditor::row_of(int position) const { return start_row_ + (start_offset_ + position) / width; }

int ReplyEditor::column_of(int position) const { return (start_offset_ + position) % width + 1; }

void ReplyEditor::make_visible(int position) {
  bool moved_from_bottom_row = false;
  // A reply may stay on row 25 only while it stands on the row where it began.
  auto off_the_area = [&] { return row_of(position) > (start_row_ == rows ? rows : scroll_bottom); };
  // The limit is worked out afresh on each pass, since it drops to scroll_bottom once the reply
  // leaves row 25. With offset 70 on row 25, position 10 falls on row 26; two scrolls bring the
  // start to row 23 and the position to row 24.
  while (off_the_area() && start_row_ > 1) {
    // Row 25 does not scroll: a reply begun there moves into the scrolling area, its cells on
    // row 25 are blanked and it is drawn again from its start at its new place.
    if (start_row_ == rows) {
      moved_from_bottom_row = true;
      // Done before start_row_ changes, while row_of still finds the old cells.
      for (int i = 0; i < shown_ && row_of(i) == rows; ++i) screen_.set_cell(rows, column_of(i), ' ');
    }
    screen_.scroll_up();
    --start_row_;
  }
  if (moved_from_bottom_row) {
    // The old cells are blank already, so none are left to clear. The redraw calls make_visible
    // again, but the start is off row 25 by now and this branch is not entered twice.
    shown_ = 0;
    redraw_from(0);
  }
}

void ReplyEditor::redraw_from(int position) {
  int length = static_cast<int>(reply_.size());
  // Scrolls first, so that the rows worked out below are final.
  if (length > 0) make_visible(length - 1);
  // Runs on to the old length: cutting "abcdef" to five characters leaves position 5 to be
  // blanked.
  for (int i = position; i < std::max(length, shown_); ++i) {
    int r = row_of(i);
    if (r < 1 || r > rows) continue;
    screen_.set_cell(r, column_of(i), i < length ? static_cast<unsigned char>(reply_[i]) : ' ');
  }
  shown_ = length;
}

void ReplyEditor::show_cursor() {
  // The cursor may stand one past the last character, so a reply that fills the bottom row scrolls
  // at once to make room for it.
  make_visible(cursor_);
  screen_.move_to(std::clamp(row_of(cursor_), 1, rows), column_of(cursor_));
}

void ReplyEditor::place_after_reply() {
  int offset = start_offset_ + static_cast<int>(reply_.size());
  // An offset of 80 is a full start row and gives column 81 there; the plain division would give
  // the next row, and a line end would then skip a row. Offset 0 is excluded because no character
  // stands before it.
  if (offset > 0 && offset % width == 0) {
    screen_.move_to(std::clamp(start_row_ + offset / width - 1, 1, rows), width + 1);
  } else {
    screen_.move_to(std::clamp(start_row_ + offset / width, 1, rows), offset % width + 1);
  }
}

void ReplyEditor::put_character(unsigned char c, bool& refused) {
  auto at = static_cast<std::size_t>(cursor_);
  // Overwriting keeps the length, so the limit is checked just where the reply would grow. A
  // refusal leaves text and cursor as they were.
  if (insert_ || at == reply_.size()) {
    if (reply_.size() >= max_reply_length) {
      refused = true;
      return;
    }
    reply_.insert(at, 1, static_cast<char>(c));
  } else {
    reply_[at] = static_cast<char>(c);
  }
  ++cursor_;
}

void ReplyEditor::erase(int from, int count) {
  reply_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
  redraw_from(from);
}

ReplyEditor::Step ReplyEditor::feed(const platform::Key& key) {
  using platform::KeyKind;
  const int length = static_cast<int>(reply_.size());
  Step step = Step::editing;
  // Stays -1 when no redraw is due at the end; erase does its own.
  int changed_from = -1;

  switch (key.kind) {
    case KeyKind::character: {
      bool refused = false;
      changed_from = cursor_;
      put_character(key.byte, refused);
      if (refused) step = Step::beep;
      break;
    }
    case KeyKind::tab: {
      bool refused = false;
      changed_from = cursor_;
      // Fills up to the next multiple of 8 within the reply. At 250 that means six blanks: five
      // fit, the sixth is refused, and the five stay.
      for (int blanks = 8 - cursor_ % 8; blanks > 0 && !refused; --blanks) put_character(' ', refused);
      if (refused) step = Step::beep;
      break;
    }
    case KeyKind::backspace:
      if (length == 0) break;
      if (cursor_ == 0) {
        erase(0, 1);
      } else {
        --cursor_;
        erase(cursor_, 1);
      }
      break;
    case KeyKind::del:
      if (cursor_ < length) erase(cursor_, 1);
      break;
    case KeyKind::ins: insert_ = !insert_; break;
    case KeyKind::left:
      insert_ = false;
      if (cursor_ > 0) --cursor_;
      break;
    case KeyKind::right:
      insert_ = false;
      if (cursor_ < length) {
        ++cursor_;
      } else if (length >= max_reply_length) {
        step = Step::beep;
      } else {
        changed_from = cursor_;
        reply_ += ' ';
        ++cursor_;
      }
      break;
    case KeyKind::ctrl_left:
      // Separators first, then the word, so the cursor lands on a word's first character: in "one
      // two,three" it goes from 13 to 8, then to 4.
      insert_ = false;
      while (cursor_ > 0 && !is_word_character(static_cast<unsigned char>(reply_[cursor_ - 1]))) --cursor_;
      while (cursor_ > 0 && is_word_character(static_cast<unsigned char>(reply_[cursor_ - 1]))) --cursor_;
      break;
    case KeyKind::ctrl_right:
      insert_ = false;
      while (cursor_ < length && is_word_character(static_cast<unsigned char>(reply_[cursor_]))) ++cursor_;
      while (cursor_ < length && !is_word_character(static_cast<unsigned char>(reply_[cursor_]))) ++cursor_;
      break;
    case KeyKind::home:
      insert_ = false;
      cursor_ = 0;
      break;
    case KeyKind::end:
      insert_ = false;
      cursor_ = length;
      break;
    case KeyKind::ctrl_end:
      insert_ = false;
      erase(cursor_, length - cursor_);
      break;
    case KeyKind::esc:
      insert_ = false;
      cursor_ = 0;
      erase(0, length);
      break;
    case KeyKind::line_feed: insert_ = false; break;
    case KeyKind::enter:
      insert_ = false;
      step = Step::enter;
      break;
    case KeyKind::break_key:
      insert_ = false;
      cursor_ = length;
      step = Step::break_key;
      break;
    case KeyKind::ctrl_t:
    case KeyKind::function:
    case KeyKind::stop:
    case KeyKind::end_of_input: break;
    case KeyKind::other: step = Step::beep; break;
  }
  // Comes before show_cursor, since a redraw may scroll and move the start row.
  if (changed_from >= 0) redraw_from(changed_from);
  show_cursor();
  return step;
}

}  // namespace console
