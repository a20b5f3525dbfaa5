// The one end of a run: the failure report, closing every channel, the last key, the exit status.
#include "console/program.h"

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "console/channels.h"
#include "console/console_io.h"
#include "console/environment.h"
#include "dosfs/drives.h"
#include "platform/any_key.h"
#include "platform/std_streams.h"
#include "platform/stop_signals.h"

namespace console {

namespace {

// Thrown by end_program; only run_program catches it.
struct EndRequest {};

constexpr int break_status = 130;
constexpr int fault_status = 255;
// The pause before the last key, so that keys still being typed do not end the wait at once.
constexpr int last_key_pause_ms = 250;

// The real outside of a run: the screen on the terminal, or standard input and output redirected.
class ConsoleHost final : public ProgramHost {
 public:
  void start() override {
    platform::install_stop_signals();
    start_console();
  }
  void stop() override { stop_console(); }
  void stop_leaving_screen() override { stop_console_leaving_screen(); }
  bool interactive() override {
    return stdin_is_terminal() && (stdout_is_terminal() || stdout_is_stream_terminal());
  }
  void write(std::string_view bytes) override {
    if (!screen_on_terminal()) {
      environment().write_stdout(bytes);
      return;
    }
    screen().write_output(bytes);
    show_screen();
  }
  void write_error(std::string_view bytes) override { environment().write_stderr(bytes); }
  bool errors_apart() override { return !platform::stderr_is_stdout(); }
  void wait_for_key() override {
    platform::Terminal* shown = screen_on_terminal() ? terminal() : nullptr;
    if (shown == nullptr) {
      platform::wait_for_any_key(last_key_pause_ms);
      return;
    }
    show_screen();
    platform::pause_for(last_key_pause_ms);
    shown->discard_typeahead();
    shown->read_key();  // any key, or a stop from outside: either ends the wait
  }
};

std::string& explanation() {
  static std::string line;
  return line;
}

}  // namespace

void end_program() { throw EndRequest{}; }

void explain_after_run(std::string line) { explanation() = std::move(line); }

int run_program(std::string_view program, std::string_view module_name, void (*main_sequence)()) {
  // The closed standard descriptors are opened first, so that the lock cannot take one of them.
  platform::install_stop_signals();
  // Two runs on one C:\TEMP would lose each other's cost lines and review each other's file list.
  std::unique_ptr<platform::FolderLock> lock = lock_work_folder();
  if (lock && lock->held_by_another()) {
    environment().write_stdout("\r\n" + work_folder_holder(*lock) +
                               "; this one ends without touching it\r\n");
    return work_folder_held_status;
  }
  ConsoleHost host;
  return run_program(program, module_name, main_sequence, host);
}

std::unique_ptr<platform::FolderLock> lock_work_folder() {
  dosfs::Resolution temp = environment().drives().resolve("C:\\TEMP");
  if (temp.status != dosfs::Resolve::found) return nullptr;
  return environment().file_service().lock_folder(temp.host);
}

std::string work_folder_holder(const platform::FolderLock& lock) {
  std::string by = lock.other_user().empty() ? "" : " (a run of user " + lock.other_user() + ")";
  return "Another run of quilldock or tollsum" + by + " holds C:\\TEMP";
}

std::string failure_report(std::string_view module_name, const Failure& failure) {
  std::string report = "\r\n";
  report += error_message(failure.error);
  report += " in ";
  report += "module ";
  report += module_name;
  report += " at address ";
  report += failure_location(failure.where);
  report += "\r\n";
  return report;
}

int run_program(std::string_view program, std::string_view module_name, void (*main_sequence)(),
                ProgramHost& host) {
  int status = 0;
  std::optional<Failure> first_failure;  // the one that sets the status, for standard error
  bool failed = false;                   // a failure or a break: the operator is asked for the last key
  bool plain_fault = false;              // out of memory or a fault of the program: no last key either
  bool broke = false;                    // Ctrl-C or Ctrl-Break while a reply was typed
  auto report = [&](const Failure& failure) {
    host.write(failure_report(module_name, failure));
    failed = true;
    if (status == 0) {
      status = failure.error;
      first_failure = failure;
    }
  };

  try {
    host.start();
    main_sequence();
  } catch (const EndRequest&) {
  } catch (const Failure& failure) {
    // On the screen while the terminal shows it, so that the screen that led to it stays in view.
    report(failure);
  } catch (const BreakStop&) {
    failed = true;
    broke = true;
    status = break_status;
  } catch (const OutsideStop& stop) {
    // Asked to go from outside: the terminal is given back at once, nothing left on it.
    host.stop();
    status = 128 + stop.signal;
  } catch (const std::bad_alloc&) {
    host.stop();
    host.write("\r\nOut of memory\r\n");
    status = error::out_of_memory;
    plain_fault = true;
  } catch (const std::exception& fault) {
    host.stop_leaving_screen();
    host.write(std::string("\r\nInternal error: ") + fault.what() + "\r\n");
    status = fault_status;
    plain_fault = true;
  } catch (...) {
    host.stop_leaving_screen();
    host.write("\r\nInternal error\r\n");
    status = fault_status;
    plain_fault = true;
  }
  // A stop that arrived after the last place that answers one still ends the run as a stop, and
  // gives the terminal back the quick way.
  if (status == 0 && !failed) {
    if (int signal = platform::stop_signal()) {
      host.stop();
      status = 128 + signal;
    }
  }

  // Every channel is closed once: one that fails to close is gone before its failure, so each
  // round closes at least one and the rest are closed by the next.
  for (;;) {
    try {
      close_all();
      break;
    } catch (const Failure& failure) {
      report(failure);
    } catch (...) {
      break;
    }
  }

  if (failed && !plain_fault && host.interactive()) {
    // "*Break*" ends the prompt's line: an empty line stands between it and the request, as
    // after a failure report.
    if (broke) host.write("\r\n");
    host.write("\r\nHit any key to return to system");
    host.wait_for_key();
    host.write("\r\n");
    // A stop from outside that ended the wait gives the terminal back the quick way too.
    if (platform::stop_signal() != 0) host.stop();
  }
  host.stop_leaving_screen();
  // After the terminal is back, so that the lines stay readable.
  if (first_failure && host.errors_apart()) {
    std::string line = std::string(program) + ": " + std::string(error_message(first_failure->error));
    if (!first_failure->subject.empty()) line += ": " + first_failure->subject;
    host.write_error(line + "\n");
  }
  if (!explanation().empty()) {
    host.write_error(std::string(program) + ": " + explanation() + "\n");
    explanation().clear();
  }
  return status;
}

}  // namespace console
