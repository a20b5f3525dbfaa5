// print_item and the screen operations: items and separators to the screen or to a channel.
#pragma once

#include <optional>
#include <string_view>

#include "console/text.h"

namespace console {

enum class Separator { zone, join, end };

// To the screen (or to standard output when that is redirected).
void print_item(const Text& item, Separator separator);
void print_item(float item, Separator separator);

// To a channel open for output or append (52 when not open, 54 when open for input).
void print_item(int channel, const Text& item, Separator separator);
void print_item(int channel, float item, Separator separator);

// The screen destination without the fit test: characters where the cursor is (on a
// redirected standard output, as bytes), a line end, and the columns used on the line. The
// reply echo and the messages of ask use them.
void screen_write(std::string_view characters);
void screen_line_end();
int screen_print_column();

void clear_screen();
// An omitted argument keeps the cursor's row or column; a bad one fails with 5.
void locate(std::optional<int> row, std::optional<int> column);

}  // namespace console
