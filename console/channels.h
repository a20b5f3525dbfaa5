// The channel table: files open under numbers 1 to 255 for input, output or append,
// read and written through 512-byte buffers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <source_location>
#include <vector>

#include "console/text.h"

namespace console {

enum class Mode { input, output, append };

struct FullPath {
  Text path;            // "C:\TEMP\FILES.BBS"
  bool pattern = false; // the last component holds * or ?
};

// The full, upper-case path form of a file name; fails with 64 (or 68 for an unreadable drive).
FullPath full_path(const Text& name);

void open_channel(const Text& name, int channel, Mode mode);
void close_channel(std::initializer_list<int> channels);  // an empty list closes all
void close_all();

// -1 style truth as bool: true at the physical end or in front of an end-of-file mark.
bool at_end(int channel);

// The byte source of an input channel: a byte 0..255, or -1 at the end of its data.
int read_byte(int channel);
void unread_byte(int channel);

// The byte sink of an output or append channel (52 when not open, 54 on an input channel).
void write_byte(int channel, std::uint8_t byte);
int channel_column(int channel);

// The mode of an open channel; nothing for a number that is not open (or outside 1..255).
std::optional<Mode> channel_mode(int channel);

// True when a file of this full name is open on some channel (delete_matching's check).
bool is_open_anywhere(const Text& full_name);

}  // namespace console
