#include "quilldock/directory_scan.h"

#include "console/channels.h"
#include "console/commands.h"
#include "console/field_reading.h"
#include "console/printer.h"
#include "quilldock/program_values.h"

namespace quilldock {

using namespace console;

namespace {
constexpr int listing_channel = 1;
constexpr int file_list_channel = 2;
}  // namespace

bool is_entry_line(const Text& line) {
  Text first = left(line, 1);
  // Both comparisons hold for an empty line too, so empty lines pass as empty names.
  return !equals(first, " ") && !equals(first, ".");
}

Text listing_name(const Text& line) {
  Text base = trim_right(left(line, 8));
  Text extension = trim_right(mid(line, 10, 3));
  if (extension.empty()) return base;
  return concat(concat(base, "."), extension);
}

void scan_directory() {
  Text command = concat(concat(concat(concat("DIR", " "), program_values().source_directory), " "),
                        "> C:\\TEMP\\FILELIST.BBS");
  run_command(command);

  open_channel("C:\\TEMP\\FILELIST.BBS", listing_channel, Mode::input);
  open_channel("C:\\TEMP\\FILES.BBS", file_list_channel, Mode::output);
  Text line;
  while (!at_end(listing_channel)) {
    read_line(listing_channel, line);
    if (is_entry_line(line)) print_item(file_list_channel, listing_name(line), Separator::end);
  }
  close_channel({listing_channel});
  close_channel({file_list_channel});
}

}  // namespace quilldock
