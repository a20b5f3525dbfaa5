#include "quilldock/file_review.h"

#include "console/ask.h"
#include "console/channels.h"
#include "console/commands.h"
#include "console/field_reading.h"
#include "console/printer.h"
#include "quilldock/descriptions.h"
#include "quilldock/program_values.h"

namespace quilldock {

using namespace console;

namespace {
constexpr int file_list_channel = 1;
constexpr int work_file_channel = 2;

bool is_yes(const Text& reply) { return equals(upper(reply), "Y"); }

// "COPY", " ", the source directory, "\", the current name, " ", the destination.
Text copy_command(const Text& destination) {
  const ProgramValues& values = program_values();
  Text line = concat(concat("COPY", " "), values.source_directory);
  line = concat(concat(line, "\\"), values.current_name);
  return concat(concat(line, " "), destination);
}
}  // namespace

void review_files() {
  ProgramValues& values = program_values();
  Text extension;
  Text answer;
  Text add_answer;
  Text destination;
  float area_number = 0;

  clear_screen();
  open_channel("C:\\TEMP\\FILES.BBS", file_list_channel, Mode::input);
  open_channel("C:\\TEMP\\WORKFILE.DAT", work_file_channel, Mode::output);

  while (!at_end(file_list_channel)) {
    read_field(file_list_channel, values.current_name);
    // Empty names (the listing's empty lines) are stepped over, however many there are, and the
    // end of the list after them ends the review normally.
    if (values.current_name.empty()) continue;

    extension = right(values.current_name, 3);
    bool zip = equals(extension, "ZIP");
    bool arj = equals(extension, "ARJ");
    if (zip || arj) print_item(values.current_name, Separator::end);
    if (zip) {
      ask("Read this file's description information", answer);
      if (is_yes(answer)) view_zip_description();
    }
    if (arj) {
      ask("Read this file's description information", answer);
      if (is_yes(answer)) view_arj_description();
    }
    print_item("", Separator::end);

    ask("Do you wish to add this file to the database ", add_answer);
    if (is_yes(add_answer)) {
      ask("COPY File to what filepath (DRIVE:\\DIR)..", destination);
      ask("What is the WILDCAT Area Number matching this filepath", area_number);
      print_item("Copying the file to :", Separator::join);
      print_item(destination, Separator::end);
      run_command(copy_command(destination));
      print_item("", Separator::end);
      ask("Do you wish to place a 'cost' on this file (Y\\N) ", answer);
      if (is_yes(answer)) enter_cost(values.last_cost);
    }

    if (!equals(destination, "0") && is_yes(add_answer)) {
      print_item(work_file_channel, values.current_name, Separator::zone);
      print_item(work_file_channel, destination, Separator::zone);
      print_item(work_file_channel, area_number, Separator::zone);
      print_item(work_file_channel, values.last_cost, Separator::end);
    }
  }
}

}  // namespace quilldock
