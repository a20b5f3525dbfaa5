// The channel table: files open under numbers 1 to 255 for input, output or append,
// read in 64 KiB blocks and written in 512-byte or 64 KiB blocks.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/text.h"

namespace platform {
class FileSystem;
}

namespace console {

enum class Mode { input, output, append };

struct FullPath {
  Text path;             // "C:\TEMP\FILES.BBS"
  bool pattern = false;  // the last component holds * or ?
};

// The full, upper-case path form of a file name; fails with 64 (or 68 for an unreadable drive).
FullPath full_path(const Text& name);

// When an output or append channel writes its bytes to the file: a block each time 512 bytes wait,
// so that a failing write (a full disk, a refused write) stops the run at the same point as it
// always has; or large blocks, fewer calls, for a file that is written with nothing else
// happening in between that a late failure could leave out of step (a file rewritten from another).
enum class WriteBlocks { small, large };

void open_channel(const Text& name, int channel, Mode mode, WriteBlocks blocks = WriteBlocks::small);
void close_channel(std::initializer_list<int> channels);  // an empty list closes all
void close_all();

// -1 style truth as bool: true at the physical end or in front of an end-of-file mark.
bool at_end(int channel);

// The byte source of an input channel: a byte 0..255, or -1 at the end of its data.
int read_byte(int channel);
void unread_byte(int channel);

// The bytes of an input channel's buffer that are ready to hand out, in front of any end-of-file
// mark; empty when the buffer needs refilling (read_byte does that) or the data have ended.
// Lets line and field reading take runs of bytes instead of one call a byte.
std::string_view buffered_bytes(int channel);
// Hands out the first `count` bytes of buffered_bytes.
void consume_buffered(int channel, std::size_t count);

// The byte sink of an output or append channel (52 when not open, 54 on an input channel): a run
// of bytes, as print_item writes an item.
void write_bytes(int channel, std::string_view bytes);
int channel_column(int channel);

// The mode of an open channel; nothing for a number that is not open (or outside 1..255).
std::optional<Mode> channel_mode(int channel);

// True when a file of this full name is open on some channel (delete_matching's check).
bool is_open_anywhere(const Text& full_name);

// The file services under the channels, full_path and delete_matching: the environment's
// (console/environment.h).
platform::FileSystem& file_system();

// True for a name that names a device ("LPT1:", "cons:"): such a name is never a file.
bool is_device_name(const Text& name);

}  // namespace console
