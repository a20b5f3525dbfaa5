// The command interpreter that quilldock hands its commands to: COMMAND /C and a command line.
// Its messages are written straight to the descriptors, not through iostreams, whose set-up at
// start would cost every command.
#include <string>

#include "dosfs/dos_names.h"
#include "dosfs/drives.h"
#include "dosfs/names_known.h"
#include "platform/ascii.h"
#include "platform/command_report.h"
#include "platform/std_streams.h"
#include "platform/stop_signals.h"
#include "shell/helper_mains.h"
#include "shell/interpreter.h"

int command_main(int argc, char** argv) {
  platform::install_stop_signals();
  dosfs::take_names_known(platform::take_report_channel());
  std::string line;
  bool given = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (!given) {
      if (platform::upper_ascii(word.substr(0, 2)) != "/C") continue;
      given = true;
      word.erase(0, 2);  // "/CDIR" was "/C DIR" to DOS
      if (word.empty()) continue;
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!given) {
    platform::write_stderr_bytes(
        "command: only /C and a command line are supported (there is no interactive use)\n");
    return 2;
  }
  int status = shell::run_command_line(dosfs::Drives::from_environment(), line);
  for (const platform::ReportRecord& known : dosfs::names_known()) platform::report_effect(known);
  platform::report_effect({"end", {std::to_string(status)}});
  return status;
}
