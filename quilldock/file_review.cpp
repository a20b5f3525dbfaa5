#include "quilldock/file_review.h"

#include <cstdint>
#include <optional>
#include <string>

#include "console/ask.h"
#include "console/channels.h"
#include "console/commands.h"
#include "console/console_io.h"
#include "console/directory_check.h"
#include "console/field_reading.h"
#include "console/printer.h"
#include "quilldock/archive_kinds.h"
#include "quilldock/descriptions.h"
#include "quilldock/program_values.h"
#include "quilldock/run_steps.h"

namespace quilldock {

using namespace console;

namespace {
constexpr int file_list_channel = 1;
constexpr int work_file_channel = 2;

bool is_yes(const Text& reply) { return equals(upper(reply), "Y"); }

// "COPY", " ", the upload's name in the source directory, " ", the destination.
Text copy_command(const Text& destination) {
  return concat(concat(concat(concat("COPY", " "), source_file_name()), " "), destination);
}

// The copy that the COPY just run reports, or nullptr when it reported none.
const platform::ReportRecord* reported_copy() {
  const auto& report = last_command_report();
  if (!report) return nullptr;
  for (const platform::ReportRecord& record : *report)
    if (record.kind == "copy") return &record;
  return nullptr;
}

// Where COPY puts the file: the current name in the destination directory.
Text copied_name(const Text& destination) {
  const Text& name = program_values().current_name;
  if (destination.empty()) return name;
  char last = destination.back();
  if (last == '\\' || last == '/' || last == ':') return concat(destination, name);
  return concat(concat(destination, "\\"), name);
}

// Copies the current file into the destination directory; false, with nothing run, when the
// destination is not one, or when COPY reports that it copied nothing. An interpreter that
// reports nothing is judged by the destination: the file must be there with the upload's size.
// The destination "0" is copied to as typed.
bool copy_to(const Text& destination) {
  if (equals(destination, "0")) {
    run_command(copy_command(destination));
    return true;
  }
  if (directory_error(destination) != 0) return false;
  if (last_command_report()) {
    run_command(copy_command(destination));
    const platform::ReportRecord* copy = reported_copy();
    return copy != nullptr && copy->field(0) == "copied";
  }
  std::optional<std::int64_t> upload = file_size(source_file_name());
  run_command(copy_command(destination));
  return upload && file_size(copied_name(destination)) == upload;
}

}  // namespace

void review_files() {
  ProgramValues& values = program_values();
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

    // The long host name behind an alias tells two uploads apart that DOS shows alike; a turn of
    // 8.3 names alone shows none.
    Text host_name = host_name_behind_alias();
    // An archive of an offered kind (ZIP and ARJ unless QUILLDOCK_ARCHIVES names others).
    if (std::string kind = offered_kind(values.current_name); !kind.empty()) {
      print_item(values.current_name, Separator::end);
      if (!host_name.empty()) print_item(concat("= ", host_name), Separator::end);
      ask("Read this file's description information", answer);
      if (is_yes(answer)) view_description(kind);
    } else if (!host_name.empty()) {
      print_item(concat("= ", host_name), Separator::end);
    }
    print_item("", Separator::end);

    // A file that an earlier journaled run added already: one line says which and where.
    if (Text notice = duplicate_notice(); !notice.empty()) print_item(notice, Separator::end);
    ask("Do you wish to add this file to the database ", add_answer);
    bool copied = false;
    if (is_yes(add_answer)) {
      ask("COPY File to what filepath (DRIVE:\\DIR)..", destination);
      ask("What is the WILDCAT Area Number matching this filepath", area_number);
      print_item("Copying the file to :", Separator::join);
      print_item(destination, Separator::end);
      journal_copy_about_to_run(destination, area_number);
      copied = copy_to(destination);
      const platform::ReportRecord* copy = copied ? reported_copy() : nullptr;
      // A copy that COPY had to give a plain name of its own (its DOS name would have stood for
      // another file of the area) is added to the board, and costed, under that name.
      if (copy != nullptr && copy->field(4) == "renamed") {
        values.current_name = copy->field(3);
        print_item(concat("Copied as ", values.current_name), Separator::end);
      }
      journal_copy_ran(copied, copy);
      // A file that is not where the work file would say gets no line, so WCFILE never adds it.
      if (!copied) print_item("File not copied: no work-file line", Separator::end);
      print_item("", Separator::end);
      ask("Do you wish to place a 'cost' on this file (Y\\N) ", answer);
      if (is_yes(answer)) {
        enter_cost(values.last_cost);
        journal_cost_added(values.last_cost);
      }
    }

    if (!equals(destination, "0") && is_yes(add_answer) && copied) {
      print_item(work_file_channel, values.current_name, Separator::zone);
      print_item(work_file_channel, destination, Separator::zone);
      print_item(work_file_channel, area_number, Separator::zone);
      print_item(work_file_channel, values.last_cost, Separator::end);
    }
  }
}

}  // namespace quilldock
