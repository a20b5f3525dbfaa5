// quilldock: takes a batch of uploaded files into the board's file areas.
#include "quilldock/program_entry.h"

#include "console/command_line.h"
#include "console/program.h"
#include "dosfs/kept_dos_names.h"
#include "platform/std_streams.h"
#include "platform/stop_signals.h"
#include "quilldock/archive_kinds.h"
#include "quilldock/directory_scan.h"
#include "quilldock/file_review.h"
#include "quilldock/options.h"
#include "quilldock/reply_recording.h"
#include "quilldock/report_text.h"
#include "quilldock/run_history.h"
#include "quilldock/run_steps.h"
#include "quilldock/start_screen.h"
#include "quilldock/undo.h"

namespace {

void main_sequence() {
  quilldock::show_start_screen();
  quilldock::ask_source_directory();
  quilldock::journal_source_directory();
  quilldock::journal_files_before_scan();
  quilldock::scan_directory();
  quilldock::review_files();
  console::end_program();
}

// --undo [--force] [--dry-run] and --history, which run no review.
int journal_command(const console::CommandLine& command_line) {
  bool undo = command_line.has("--undo");
  if (command_line.has("--record") || (undo && command_line.has("--history")) ||
      ((command_line.has("--force") || command_line.has("--dry-run")) && !undo)) {
    console::CommandLine refused = console::refused_command_line(
        quilldock::usage(),
        "--force and --dry-run go only with --undo; --undo, --history and --record one at a time");
    platform::write_stderr_bytes(refused.standard_error);
    return *refused.exit_status;
  }
  std::string report;
  int status =
      undo ? quilldock::undo_last_run(command_line.has("--force"), command_line.has("--dry-run"), report)
           : quilldock::run_history(report);
  platform::write_stdout_bytes(platform::stdout_is_tty() ? quilldock::report_for_terminal(report) : report);
  return status;
}

}  // namespace

namespace quilldock {

int run_quilldock(int argc, char** argv) {
  // Before the record file, the journal or the C:\TEMP lock can take a closed descriptor's number.
  platform::open_closed_standard_descriptors();
  console::CommandLine command_line = console::handle_command_line(quilldock::usage(), argc, argv);
  if (command_line.exit_status) return *command_line.exit_status;
  if (command_line.has("--undo") || command_line.has("--history") || command_line.has("--force") ||
      command_line.has("--dry-run"))
    return journal_command(command_line);
  if (std::optional<std::string> refused = quilldock::archive_setting_error()) {
    platform::write_stderr_bytes("quilldock: " + *refused + "\n");
    return 2;
  }
  if (command_line.has("--record")) {
    const std::string& file = command_line.given.find("--record")->second;
    std::string complaint = quilldock::start_reply_recording(file);
    if (!complaint.empty()) {
      platform::write_stderr_bytes("quilldock: cannot write the record file " + file + ": " + complaint +
                                   "\n");
      return 2;
    }
  }
  quilldock::start_run_journal();
  int status = console::run_program("quilldock", "TANGENT7", main_sequence);
  quilldock::end_run_journal(status);
  if (std::string fault = quilldock::run_journal_fault(); !fault.empty())
    platform::write_stderr_bytes("quilldock: the run journal is not whole (" + fault +
                                 "): quilldock --undo cannot take this run back in full\n");
  if (!dosfs::unkept_aliases().empty())
    platform::write_stderr_bytes(
        "quilldock: the state folder cannot keep the DOS names given to long host names; they held for "
        "this run, and a later run may give those files other names\n");
  // The run's own status stands: its files are written whether the record is whole or not.
  if (std::string fault = quilldock::reply_recording_fault(); !fault.empty())
    platform::write_stderr_bytes("quilldock: the record file " + command_line.given.find("--record")->second +
                                 " lacks the replies from the first one it could not take: " + fault + "\n");
  return status;
}

}  // namespace quilldock
