#include "quilldock/directory_scan.h"

#include "console/channels.h"
#include "console/commands.h"
#include "console/directory_check.h"
#include "console/failure.h"
#include "console/field_reading.h"
#include "console/printer.h"
#include "quilldock/program_values.h"

namespace quilldock {

using namespace console;

namespace {
constexpr int listing_channel = 1;
constexpr int file_list_channel = 2;
constexpr const char* listing_file = "C:\\TEMP\\FILELIST.BBS";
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
  const Text& source = program_values().source_directory;
  // DIR of a folder that is not there writes its message as the listing, whose words would then
  // be offered as files to add: the run ends first, and no file is written or emptied.
  if (int refused = directory_error(source); refused != 0) fail_about(refused, source);
  // The last run's listing is emptied first (a read-only one ends the run here), and a listing
  // that is missing or empty after DIR is one that DIR could not write: never is an old or a cut
  // listing read as if it were new.
  if (file_size(listing_file)) {
    open_channel(listing_file, listing_channel, Mode::output);
    close_channel({listing_channel});
  }
  run_command(concat(concat(concat(concat("DIR", " "), source), " "), "> C:\\TEMP\\FILELIST.BBS"));
  if (file_size(listing_file) == 0) fail_about(error::file_not_found, listing_file);

  open_channel(listing_file, listing_channel, Mode::input);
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
