// quilldock: takes a batch of uploaded files into the board's file areas.
#include "console/command_line.h"
#include "console/program.h"
#include "quilldock/directory_scan.h"
#include "quilldock/file_review.h"
#include "quilldock/options.h"
#include "quilldock/start_screen.h"

namespace {

void main_sequence() {
  quilldock::show_start_screen();
  quilldock::ask_source_directory();
  quilldock::scan_directory();
  quilldock::review_files();
  console::end_program();
}

}  // namespace

int main(int argc, char** argv) {
  console::CommandLine command_line = console::handle_command_line(quilldock::usage(), argc, argv);
  if (command_line.exit_status) return *command_line.exit_status;
  return console::run_program("TANGENT7", main_sequence);
}
