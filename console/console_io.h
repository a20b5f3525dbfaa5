// The process-wide console: whether standard input and output are terminals, the terminal that
// shows the screen when standard output is one, and the screen model itself.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "console/screen.h"
#include "platform/terminal.h"

namespace console {

// Finds out from the environment what standard input and output are, and takes its terminal when
// standard output is one. Calling it again does nothing.
void start_console();
// Gives the terminal back as it was found; safe to call more than once.
void stop_console();
// The same, and the last screen stays on the terminal's normal screen (rows up to the last one
// that is not blank), as DOS left it.
void stop_console_leaving_screen();
// True while the terminal shows the screen (it is open and not yet given back).
bool screen_on_terminal();

bool stdin_is_terminal();
// Standard output is the terminal that shows the screen.
bool stdout_is_terminal();
// Standard output is a terminal that gets the byte stream instead (its type cannot place the
// cursor, or standard input is not a terminal): what reaches it is drawn as code page 437
// glyphs, so that no byte of a file or a command steers it.
bool stdout_is_stream_terminal();
// That terminal is also standard input, in its own line mode with echo: it has shown each reply,
// line end included, as it was typed.
bool terminal_echoes_replies();

Screen& screen();
// The terminal that shows the screen; null when standard output is not a terminal.
platform::Terminal* terminal();

// Brings the terminal up to date with the screen (nothing without a terminal). The reply
// editor's insert mode shows as a block cursor.
void show_screen(platform::CursorShape shape = platform::CursorShape::underline);

// Sends a beep to the terminal; without one it does nothing (a transcript stays byte for byte).
void beep();

// The bytes of standard output when it does not show the screen (the redirected screen); on a
// terminal as glyphs.
void write_stdout(std::string_view bytes);

// The columns used since the last line end on a redirected standard output.
int& stdout_print_column();
// One byte of standard input when it is not a terminal, or nothing at its end.
std::optional<unsigned char> read_stdin_byte();

// Forgets what start_console found and clears the screen, so that the next start asks the
// environment (console/environment.h) anew; its changes call this.
void reset_console();

}  // namespace console
