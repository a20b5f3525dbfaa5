#include "console/printer.h"

#include "console/channels.h"
#include "console/console_io.h"
#include "console/failure.h"
#include "console/number_text.h"

namespace console {

namespace {

constexpr int zone_width = 14;

Text number_item(float item) { return number_text(item) + ' '; }

// The blanks that `zone` writes from print column c: up to the next multiple of 14.
int zone_blanks(int c) { return zone_width - c % zone_width; }

void check_output_channel(int channel) {
  std::optional<Mode> mode = channel_mode(channel);
  if (!mode) fail(error::bad_file_name_or_number);
  if (*mode == Mode::input) fail(error::bad_file_mode);
}

}  // namespace

void screen_write(std::string_view characters) {
  if (stdout_is_terminal()) {
    screen().put_text(characters);
  } else {
    write_stdout(characters);
    stdout_print_column() += static_cast<int>(characters.size());
  }
}

void screen_line_end() {
  if (stdout_is_terminal()) {
    screen().line_end();
  } else {
    write_stdout("\r\n");
    stdout_print_column() = 0;
  }
}

int screen_print_column() { return stdout_is_terminal() ? screen().print_column() : stdout_print_column(); }

void print_item(const Text& item, Separator separator) {
  int c = screen_print_column();
  // An item that does not fit the rest of the row starts on the next one; it is never cut.
  if (c != 0 && static_cast<long>(item.size()) > width - c) screen_line_end();
  screen_write(item);
  switch (separator) {
    case Separator::join: break;
    case Separator::end: screen_line_end(); break;
    case Separator::zone: {
      c = screen_print_column();
      int blanks = zone_blanks(c);
      // The next zone must still have 14 free columns on this row.
      if (width - c >= blanks + zone_width) {
        screen_write(Text(static_cast<std::size_t>(blanks), ' '));
      } else {
        screen_line_end();
      }
      break;
    }
  }
  // What is printed is seen at once, also while the program then works without asking (the
  // title of a long run stays in view).
  show_screen();
}

void print_item(float item, Separator separator) { print_item(number_item(item), separator); }

void print_item(int channel, const Text& item, Separator separator) {
  check_output_channel(channel);
  write_bytes(channel, item);
  switch (separator) {
    case Separator::join: break;
    case Separator::end: write_bytes(channel, "\r\n"); break;
    case Separator::zone:
      write_bytes(channel, Text(static_cast<std::size_t>(zone_blanks(channel_column(channel))), ' '));
      break;
  }
}

void print_item(int channel, float item, Separator separator) {
  check_output_channel(channel);
  print_item(channel, number_item(item), separator);
}

void clear_screen() { screen().clear(); }

void locate(std::optional<int> row, std::optional<int> column) {
  if (row && (*row < 1 || *row > rows)) fail(error::illegal_function_call);
  if (column && (*column < 1 || *column > width)) fail(error::illegal_function_call);
  Screen& s = screen();
  s.move_to(row.value_or(s.row()), column.value_or(s.column()));
}

}  // namespace console
