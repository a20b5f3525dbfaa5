// run_command and delete_matching: the commands handed to the interpreter, and deleting by pattern.
#include "console/commands.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/channels.h"
#include "console/console_io.h"
#include "console/environment.h"
#include "console/failure.h"
#include "console/refusal_errors.h"
#include "dosfs/drives.h"
#include "dosfs/names_known.h"
#include "platform/file_system.h"
#include "platform/program_starter.h"
#include "platform/stop_signals.h"

namespace console {

namespace {

constexpr std::size_t longest_command = 124;

// The value of the first entry that begins with "COMSPEC=", as the interpreter's own start code
// looks it up.
std::optional<std::string> comspec(const std::vector<std::string>& variables) {
  constexpr std::string_view key = "COMSPEC=";
  for (const std::string& entry : variables) {
    if (entry.starts_with(key)) return entry.substr(key.size());
  }
  return std::nullopt;
}

// COMSPEC names a host path ("/usr/local/bin/command") or a DOS path ("C:\BIN\COMMAND"), which is
// found through the drives; without it, our own interpreter beside the program.
std::filesystem::path interpreter(const std::vector<std::string>& variables) {
  std::optional<std::string> named = comspec(variables);
  if (!named) return environment().helper_folder() / "command";
  if (named->starts_with('/')) return *named;
  if (named->empty()) fail(error::illegal_function_call);
  Text dos;
  try {
    dos = full_path(*named).path;
  } catch (const Failure&) {
    // A COMSPEC that is no file name is an interpreter that cannot be started.
    fail(error::illegal_function_call);
  }
  dosfs::Resolution where = environment().drives().resolve(dos);
  if (where.status != dosfs::Resolve::found) fail(error::illegal_function_call);
  return where.host;
}

// The bytes a key sends to a child on a terminal of its own, as a plain terminal would send them;
// keys that such a terminal has no byte for (cursor keys, function keys) send nothing.
std::string child_bytes(const platform::Key& key) {
  using platform::KeyKind;
  switch (key.kind) {
    case KeyKind::character: return std::string(1, static_cast<char>(key.byte));
    case KeyKind::enter: return "\r";
    case KeyKind::backspace: return "\x7f";  // the pseudo-terminal's erase character
    case KeyKind::tab: return "\t";
    case KeyKind::esc: return "\x1b";
    case KeyKind::line_feed: return "\n";
    case KeyKind::break_key: return "\x03";  // the child's interrupt, never ours
    case KeyKind::ctrl_t: return "\x14";
    default: return "";
  }
}

// The child's screen: its output drawn into the screen model as it comes, the operator's keys
// passed on to it.
platform::ProgramEnd run_on_screen(platform::ProgramCall call, platform::Terminal& shown) {
  std::erase_if(call.environment, [](const std::string& entry) { return entry.starts_with("TERM="); });
  call.environment.push_back("TERM=dumb");
  show_screen();

  Screen& grid = screen();
  platform::PseudoTerminalHandlers handlers;
  handlers.output = [&grid](std::string_view bytes) {
    grid.write_output(bytes);
    if (grid.take_beep_request()) beep();
    show_screen();
  };
  handlers.keys = [&shown](int wait_ms) {
    platform::ChildKeys keys;
    std::optional<platform::Key> key = shown.read_key_within(wait_ms);
    if (!key) return keys;
    if (key->kind == platform::KeyKind::stop) {
      keys.stop_signal = key->signal;
    } else if (key->kind == platform::KeyKind::end_of_input) {
      keys.bytes.assign(1, '\x04');  // the child sees the end of its input too
      keys.input_ended = true;
    } else {
      keys.bytes = child_bytes(*key);
    }
    return keys;
  };
  handlers.stop_requested = [] { return platform::stop_signal(); };

  platform::ProgramEnd end = environment().programs().run_on_pseudo_terminal(call, handlers);
  grid.after_command();
  show_screen();
  return end;
}

// A terminal that gets the byte stream: the command's output (a description among it) comes back
// through us and reaches the terminal as glyphs, so that an escape sequence in a file cannot reset
// it, set its title or clipboard, or have it answer a query as if the operator had typed it.
platform::ProgramEnd run_onto_stream_terminal(platform::ProgramCall call) {
  std::erase_if(call.environment, [](const std::string& entry) { return entry.starts_with("TERM="); });
  call.environment.push_back("TERM=dumb");
  platform::PseudoTerminalHandlers handlers;
  handlers.output = [](std::string_view bytes) { write_stdout(bytes); };
  // Our standard input holds the replies still to come: with no keys to pass on, the child gets
  // none of them, an empty input and no controlling terminal, so that neither it nor anything it
  // starts waits for keys that nobody can send.
  handlers.stop_requested = [] { return platform::stop_signal(); };
  return environment().programs().run_on_pseudo_terminal(call, handlers);
}

// The channel that every command of the run reports on, made at the first command.
std::optional<platform::ReportChannel>& report_channel() {
  static std::optional<platform::ReportChannel> channel = platform::ReportChannel::make();
  return channel;
}

std::optional<std::vector<platform::ReportRecord>> last_report;

}  // namespace

const std::optional<std::vector<platform::ReportRecord>>& last_command_report() { return last_report; }

void run_command(const Text& command, const std::filesystem::path& working_directory) {
  if (command.size() > longest_command) fail(error::illegal_function_call);
  last_report.reset();

  platform::ProgramCall call;
  call.environment = environment().variables();
  call.working_directory = working_directory;
  call.program = interpreter(call.environment);
  std::optional<platform::ReportChannel>& report = report_channel();
  const std::string variable = std::string(platform::report_variable) + "=";
  std::erase_if(call.environment, [&](const std::string& entry) { return entry.starts_with(variable); });
  if (report) {
    // The aliases that the run has shown and cannot keep, and what is known of the areas' names,
    // so that a command names files as the run has and need not read an area again.
    report->clear(dosfs::names_known());
    call.report_channel = report->descriptor();
    call.environment.push_back(variable + std::to_string(platform::report_descriptor));
  }
  // An empty command starts the interpreter with no command: it serves the operator until left.
  if (!command.empty()) call.arguments = {"/C", command};

  platform::ProgramEnd end;
  if (platform::Terminal* shown = terminal()) {
    end = run_on_screen(std::move(call), *shown);
  } else if (stdout_is_stream_terminal()) {
    end = run_onto_stream_terminal(std::move(call));
  } else {
    // Without a terminal the command writes straight to our standard output, as a transcript.
    end = environment().programs().run_with_inherited_output(call, [] { return platform::stop_signal(); });
  }
  if (report) last_report = report->read();
  // What the command learnt of the names of the folders it used holds for the rest of the run.
  if (last_report) dosfs::take_names_known(*last_report);
  // A command that cannot be started is named: "Illegal function call: DIR C:\UPLOADS".
  try {
    if (!end.started.ok()) fail(start_error(end.started));
  } catch (Failure& failure) {
    failure.subject = command;
    throw;
  }
  if (end.stop_signal != 0) throw OutsideStop{end.stop_signal};
}

void delete_matching(const Text& pattern) {
  FullPath full = full_path(pattern);
  platform::FileSystem& files = file_system();
  auto found = files.find_files(full.path);
  if (!found.ok()) fail_about(find_error(found.status), full.path);
  if (found.value.empty()) fail_about(error::file_not_found, full.path);
  // In the search order; what was deleted before a failure stays deleted.
  for (const std::string& name : found.value) {
    if (is_open_anywhere(name)) fail_about(error::file_already_open, name);
    if (platform::Status removed = files.remove(name); !removed.ok()) fail_about(delete_error(removed), name);
  }
}

}  // namespace console
