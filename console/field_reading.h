// read_field and read_line: items and whole lines from an input channel.
#pragma once

#include "console/text.h"

namespace console {

void read_field(int channel, Text& target);
void read_field(int channel, float& target);
void read_line(int channel, Text& target);

}  // namespace console
