// Everything the console library reaches the host through, as one object: the file services, the
// terminal, starting programs, the standard streams, the drives, the helper folder and the
// environment variables. The host's is host_environment(); a test puts in one of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosfs/drives.h"
#include "platform/file_service.h"
#include "platform/file_system.h"
#include "platform/program_starter.h"
#include "platform/terminal.h"

namespace console {

// The three ways of starting a program (program_starter.h), as one service.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  virtual platform::ProgramEnd run_on_pseudo_terminal(const platform::ProgramCall& call,
                                                      const platform::PseudoTerminalHandlers& handlers) = 0;
  virtual platform::ProgramEnd run_with_inherited_output(const platform::ProgramCall& call,
                                                         const std::function<int()>& stop_requested) = 0;
  virtual platform::ProgramEnd run_captured(const platform::ProgramCall& call,
                                            const std::function<void(std::string_view)>& output,
                                            bool keep_errors) = 0;
};

class Environment {
 public:
  virtual ~Environment() = default;

  virtual platform::FileSystem& files() = 0;
  // The host's files by host path, for what the programs keep beside the drives (the run journal,
  // the reply record) and their checks of the drives' files.
  virtual platform::FileService& file_service() = 0;
  virtual ProgramStarter& programs() = 0;
  virtual const dosfs::Drives& drives() = 0;
  // The folder of the programs that quilldock starts (self_location.h).
  virtual std::filesystem::path helper_folder() = 0;
  // The program's environment variables, as "NAME=value" entries in their order.
  virtual std::vector<std::string> variables() = 0;

  // The terminal on standard output, opened on the first ask; null when standard output is no
  // terminal (or it cannot be worked), and the byte-stream rules hold.
  virtual platform::Terminal* terminal() = 0;
  virtual bool stdin_is_terminal() = 0;
  // Standard output is a terminal, whether it shows the screen or gets the byte stream.
  virtual bool stdout_is_terminal() = 0;
  // Standard input is a terminal in its own line mode with echo: it shows each line as typed.
  virtual bool stdin_echoes_lines() = 0;
  // Every byte to standard output (or error); false when it refuses them. Raw bytes go only to
  // files and pipes: a terminal gets every byte but carriage return, line feed, backspace, tab
  // and bell as its code page 437 glyph, so that no byte of a file or a command steers it.
  virtual bool write_stdout(std::string_view bytes) = 0;
  virtual bool write_stderr(std::string_view bytes) = 0;
  // One byte of standard input, or nothing at its end.
  virtual std::optional<unsigned char> read_stdin_byte() = 0;
};

// The host's own: its file services over the drives of its environment variables, the terminal
// on standard output, the real program starter.
Environment& host_environment();

}  // namespace console
