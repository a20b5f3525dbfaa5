// Standard input and output as byte streams, and whether they are terminals.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

bool stdin_is_tty();
bool stdout_is_tty();

// Writes every byte (retrying short writes and interrupted calls); false when standard output
// refuses them (closed, full).
bool write_stdout_bytes(std::string_view bytes);

// One byte of standard input, or nothing at its end (or on a read error).
std::optional<unsigned char> read_stdin_byte();
// (A stop signal that interrupts the wait ends it too; the caller looks at stop_signal().)

}  // namespace platform
