// quilldock: takes a batch of uploaded files into the board's file areas.
#include "console/command_line.h"
#include "console/program.h"
#include "platform/std_streams.h"
#include "quilldock/directory_scan.h"
#include "quilldock/file_review.h"
#include "quilldock/options.h"
#include "quilldock/reply_recording.h"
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
  if (command_line.has("--record")) {
    const std::string& file = command_line.given.find("--record")->second;
    std::string complaint = quilldock::start_reply_recording(file);
    if (!complaint.empty()) {
      platform::write_stderr_bytes("quilldock: cannot write the record file " + file + ": " + complaint +
                                   "\n");
      return 2;
    }
  }
  int status = console::run_program("TANGENT7", main_sequence);
  // The run's own status stands: its files are written whether the record is whole or not.
  if (std::string fault = quilldock::reply_recording_fault(); !fault.empty())
    platform::write_stderr_bytes("quilldock: the record file " + command_line.given.find("--record")->second +
                                 " lacks the replies from the first one it could not take: " + fault + "\n");
  return status;
}
