// read_field and read_line: items and whole lines from an input channel.
#pragma once

#include "console/text.h"

namespace console {

void read_field(int channel, Text& target);
void read_field(int channel, float& target);
// Where read_line ends a line. The files the programs write end their lines with a carriage
// return and a line feed; a file edited on another system may end them with a line feed alone.
enum class LineEnd {
  carriage_return,  // a carriage return, with one line feed after it; a lone line feed is data
  any,              // a carriage return and line feed, a carriage return, or a line feed alone
};

// True when a line end ended the line, false when the data did.
bool read_line(int channel, Text& target, LineEnd line_end = LineEnd::carriage_return);

}  // namespace console
