#include "shell/interpreter.h"

#include <string>

#include "platform/std_streams.h"
#include "platform/stop_signals.h"
#include "shell/builtin_commands.h"
#include "shell/command_line.h"
#include "shell/external_command.h"
#include "shell/output.h"
#include "shell/redirection.h"

namespace shell {

namespace {

// What a refused write of the command's output says, in the host's words but for a full disk.
std::string refused_output_message(const platform::Status& refused) {
  if (refused.refusal() == platform::Refusal::disk_full) return "Insufficient disk space";
  return "Write fault: " + refused.message();
}

}  // namespace

int run_command_line(const dosfs::Drives& drives, std::string_view line) {
  CommandLine command = split_command_line(line);
  Output out;
  std::optional<Redirection> redirection =
      command.output ? Redirection::open(drives, *command.output) : std::nullopt;
  if (command.output && !redirection) {
    out.line("File creation error");
    return 1;
  }
  int status = 0;
  if (!command.words.empty()) {
    if (const BuiltinCommand* builtin = find_builtin(command.words.front())) {
      std::vector<std::string> arguments(command.words.begin() + 1, command.words.end());
      status = builtin->run(drives, arguments, out);
    } else {
      status = run_external(drives, command.words, out);
    }
  }
  bool flushed = redirection ? redirection->finish() : true;
  // A pipe whose reader is gone (quilldock | head) took all it wanted: the command did its work,
  // and its own status stands. A stop that cut a write is told by the status below.
  const platform::Refusal refusal = out.status().refusal();
  bool refused =
      out.failed() && refusal != platform::Refusal::reader_gone && refusal != platform::Refusal::stopped;
  if (refused || !flushed) {
    if (redirection) redirection->discard_made_file();
    // Standard output is what refused, so the message goes to the error stream.
    // A redirected file that cannot be flushed at its close is a disk that filled up.
    const platform::Status full(platform::Refusal::disk_full);
    platform::write_stderr_bytes(refused_output_message(flushed ? out.status() : full) + "\r\n");
    if (status == 0) status = 1;
  }
  if (int stop = platform::stop_signal(); stop != 0 && status == 0) status = 128 + stop;
  return status;
}

}  // namespace shell
