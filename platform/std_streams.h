// Standard input and output as byte streams, and whether they are terminals.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "platform/status.h"
#include "platform/unique_fd.h"

namespace platform {

bool stdin_is_tty();
bool stdout_is_tty();
// Standard error is the same file as standard output (2>&1, or one terminal for both).
bool stderr_is_stdout();
// Standard input is a terminal in its own line mode with echo on: it shows each line as it is
// typed, line end included.
bool stdin_tty_echoes_lines();

// Writes every byte (retrying short writes and interrupted calls); false when standard output
// refuses them (closed, full), or when a stop from outside arrives while a pipe has no room. The
// failure report and the end of a run, past the screen, pay no heed to the answer: there is
// nowhere left to tell.
bool write_stdout_bytes(std::string_view bytes);
// The same, with why it was refused: Refusal::reader_gone when nobody reads the pipe any more,
// Refusal::stopped when a stop arrived, else a command's write refusal (disk_full: the disk is
// full) in the host's words.
Status write_stdout_checked(std::string_view bytes);
// The same for standard error (the command line's usage).
bool write_stderr_bytes(std::string_view bytes);

// Standard output sent into another descriptor until restore() (or the end of the object), the
// original kept aside, close-on-exec, to be given back then.
class SwappedStdout {
 public:
  // Nothing when the host refuses the swap (no descriptor left).
  static std::optional<SwappedStdout> onto(int fd);
  SwappedStdout(SwappedStdout&&) noexcept = default;
  SwappedStdout& operator=(SwappedStdout&&) = delete;
  ~SwappedStdout() { restore(); }
  void restore();

 private:
  explicit SwappedStdout(UniqueFd saved) : saved_(std::move(saved)) {}
  UniqueFd saved_;
};

// One byte of standard input, or nothing at its end (or on a read error).
std::optional<unsigned char> read_stdin_byte();
// (A stop signal that interrupts the wait ends it too; the caller looks at stop_signal().)

}  // namespace platform
