// A program's entry point: the console set up, the main sequence run, and the one end of a run.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "platform/file_service.h"

namespace console {

// Runs the main sequence, then the normal end. A failure writes the failure report naming the
// module (eight characters, "TANGENT7" or "TOLLSUM "); every way out runs the end sequence.
// Returns the exit status: 0, the error number after a failure, 130 after a break,
// 128 plus the signal number after a stop from outside. A run that finds C:\TEMP held by
// another run says so and returns work_folder_held_status at once.
// The program's name ("quilldock") begins each line the run writes on standard error.
int run_program(std::string_view program, std::string_view module_name, void (*main_sequence)());

// The status of a run that finds C:\TEMP held by another: a number that no failure of the
// programs ends with, so that a script tells it from a refused write (70, "Permission denied").
inline constexpr int work_folder_held_status = 73;

// The lock that keeps one run at a time on C:\TEMP, tried without waiting; none when C:\TEMP
// names no folder (the run then meets the missing folder where it always did). Held while it lives.
std::unique_ptr<platform::FolderLock> lock_work_folder();
// "Another run of quilldock or tollsum holds C:\TEMP", with the holder's user when it is not this one.
std::string work_folder_holder(const platform::FolderLock& lock);

// The normal end, from inside the main sequence; never returns.
[[noreturn]] void end_program();

// One line for standard error, written when the run has ended and the terminal is back: why a
// run ended, where the failure report alone cannot tell (never in the transcript). The line
// set last is the one written, after the program's name.
void explain_after_run(std::string line);

// What a run needs from outside the console library: the real one works the screen and the
// terminal; tests put in their own.
class ProgramHost {
 public:
  virtual ~ProgramHost() = default;
  virtual void start() = 0;  // the stop signals caught, the console set up
  // The terminal given back at once (a stop from outside, a fault); safe to call twice.
  virtual void stop() = 0;
  // The terminal given back with the last screen left on its normal screen; safe to call twice.
  virtual void stop_leaving_screen() = 0;
  virtual bool interactive() = 0;  // standard input and output both terminals
  // Standard output, past the printer: onto the screen while the terminal shows it (as DOS's
  // standard output reaches the console), straight out otherwise.
  virtual void write(std::string_view bytes) = 0;
  virtual void write_error(std::string_view bytes) = 0;  // to standard error, past the screen
  virtual void wait_for_key() = 0;                       // the short pause, typeahead dropped, one key
  // Standard error is neither the terminal that the screen is on nor the file that standard output
  // goes to, so that the failure report on standard output is not seen there.
  virtual bool errors_apart() { return false; }
};

// After a failure, when the host's standard error is apart, one more line there: the program's
// name, the error's message and what it is about, "quilldock: Path not found: C:\\UPLAODS".
int run_program(std::string_view program, std::string_view module_name, void (*main_sequence)(),
                ProgramHost& host);

// CR LF, the message, " in ", "module ", the module name, " at address ", the location, CR LF.
std::string failure_report(std::string_view module_name, const Failure& failure);

}  // namespace console
