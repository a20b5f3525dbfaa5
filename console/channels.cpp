// The channel table: one record per open channel, each with its file handle and a buffer that
// holds bytes read ahead (input) or waiting to be written (output, append).
#include "console/channels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "console/environment.h"
#include "console/failure.h"
#include "console/refusal_errors.h"
#include "console/stop.h"
#include "platform/file_system.h"

namespace console {

namespace {

using platform::Access;
using platform::Refusal;
using platform::Status;
using platform::Whence;

// Reading ahead never changes what a program sees, so input always reads large blocks; output
// writes a block each time this many bytes wait, 512 unless the channel was opened for large blocks.
constexpr std::size_t large_block = 64 * 1024;
constexpr std::size_t small_block = 512;
constexpr int end_of_file_mark = 0x1A;
constexpr int first_channel = 1;
constexpr int last_channel = 255;
// The append scan looks this far back from the end of the file for an end-of-file mark.
constexpr std::int64_t append_scan_length = 128;

struct Channel {
  Mode mode = Mode::input;
  int handle = -1;
  Text full_name;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t capacity = 0;
  std::size_t fill = 0;
  std::size_t position = 0;  // input: next byte to hand out; output and append: bytes waiting
  std::size_t mark = 0;      // input: index of the first end-of-file mark in the buffer, or fill
  bool more_data = true;
  bool cut_pending = false;
  std::uint8_t column = 0;
};

std::array<std::unique_ptr<Channel>, last_channel + 1> table;

bool in_range(int channel) { return channel >= first_channel && channel <= last_channel; }

Channel* find(int channel) {
  return in_range(channel) ? table[static_cast<std::size_t>(channel)].get() : nullptr;
}

Channel& open_record(int channel) {
  Channel* record = find(channel);
  if (!record) fail(error::bad_file_name_or_number);
  return *record;
}

// Fills the buffer from the file; false when no byte came. A refused read fails with the
// channel still open.
bool refill(Channel& record) {
  auto got = file_system().read(record.handle, record.buffer.get(), record.capacity);
  if (!got.ok()) fail_about(transfer_error(got.status), record.full_name);
  record.fill = got.value;
  record.position = 0;
  const std::uint8_t* begin = record.buffer.get();
  const void* mark = std::memchr(begin, end_of_file_mark, record.fill);
  record.mark = mark ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - begin) : record.fill;
  return got.value > 0;
}

inline int next_byte(Channel& record) {
  if (!record.more_data) return -1;
  if (record.position == record.fill && !refill(record)) {
    record.more_data = false;
    return -1;
  }
  int byte = record.buffer[record.position++];
  if (byte == end_of_file_mark) {
    // The mark stays unread and ends the data for good.
    --record.position;
    record.more_data = false;
    return -1;
  }
  return byte;
}

// The outcome of writing out a buffer: nothing refused, a refused write, or a short write.
struct WriteOut {
  Status status;
  bool short_write = false;
};

// Cuts the old contents away if that is still pending, then writes the waiting bytes at the
// current position. The waiting bytes are gone afterwards whatever the outcome.
WriteOut write_out(Channel& record) {
  platform::FileSystem& files = file_system();
  WriteOut outcome;
  // An append cuts only once it has a byte to write: opened and closed, the file stays as it was.
  if (record.cut_pending && (record.mode == Mode::output || record.position > 0)) {
    record.cut_pending = false;
    outcome.status = files.truncate_here(record.handle);
    if (!outcome.status.ok()) {
      record.position = 0;
      return outcome;
    }
  }
  std::size_t waiting = record.position;
  record.position = 0;
  if (waiting == 0) return outcome;  // writing zero bytes would cut the file
  auto written = files.write(record.handle, record.buffer.get(), waiting);
  if (written.status.refusal() == Refusal::disk_full || (written.ok() && written.value < waiting)) {
    outcome.short_write = true;
  } else {
    outcome.status = written.status;
  }
  return outcome;
}

// Takes the record out of the table: from here on the channel is closed, whatever follows.
std::unique_ptr<Channel> take(int channel) { return std::move(table[static_cast<std::size_t>(channel)]); }

void close_one(int channel) {
  std::unique_ptr<Channel> record = take(channel);
  platform::FileSystem& files = file_system();
  int error = 0;
  if (record->mode != Mode::input) {
    WriteOut outcome = write_out(*record);
    if (outcome.short_write) {
      error = error::disk_full;
    } else if (!outcome.status.ok()) {
      error = transfer_error(outcome.status);
    } else if (auto moved = files.seek(record->handle, 0, Whence::end); !moved.ok()) {
      error = transfer_error(moved.status);
    }
  }
  Status closed = files.close(record->handle);
  if (error == 0 && !closed.ok()) error = transfer_error(closed);
  if (error != 0) fail_about(error, record->full_name);
}

// Opens an existing file, or creates it first when it is missing (output and append). The
// created file is closed and opened again, so that it is opened as an existing file would be.
platform::Result<int> open_or_create(const Text& path, Access access, Mode mode) {
  platform::FileSystem& files = file_system();
  auto opened = files.open(path, access);
  if (opened.status.refusal() != Refusal::file_not_found || mode == Mode::input) return opened;
  auto created = files.create(path);
  if (!created.ok()) fail_about(create_error(created.status, mode), path);
  files.close(created.value);
  return files.open(path, access);
}

int open_file(const Text& path, Mode mode) {
  platform::FileSystem& files = file_system();
  switch (mode) {
    case Mode::input: {
      auto opened = files.open(path, Access::read);
      if (!opened.ok()) fail_about(open_error(opened.status, mode), path);
      return opened.value;
    }
    case Mode::output: {
      auto opened = open_or_create(path, Access::write, mode);
      if (!opened.ok()) fail_about(open_error(opened.status, mode), path);
      return opened.value;
    }
    case Mode::append: break;
  }
  auto opened = open_or_create(path, Access::read_write, mode);
  const Refusal refused = opened.status.refusal();
  if (refused == Refusal::access_denied || refused == Refusal::sharing_violation) {
    // The scan needs to read; a file that may only be written cannot be appended to.
    if (auto write_only = files.open(path, Access::write); write_only.ok()) {
      files.close(write_only.value);
      fail_about(error::path_file_access_error, path);
    }
  }
  if (!opened.ok()) fail_about(open_error(opened.status, mode), path);
  return opened.value;
}

// Finds where appending starts: at the first end-of-file mark in the last 128 bytes, so that
// the first new byte overwrites it, or else at the end of the file. The bytes after such a mark
// were hidden from every reader; the first write cuts them away, so that they never come back as
// a line behind the new one.
void append_scan(int channel) {
  Channel& record = *table[static_cast<std::size_t>(channel)];
  platform::FileSystem& files = file_system();
  auto discard = [&](const Status& status) {
    std::unique_ptr<Channel> gone = take(channel);
    files.close(gone->handle);
    fail_about(transfer_error(status), gone->full_name);
  };
  auto size = files.size(record.handle);
  if (!size.ok()) discard(size.status);
  std::int64_t start = std::max<std::int64_t>(0, size.value - append_scan_length);
  if (size.value > 0) {
    if (auto moved = files.seek(record.handle, start, Whence::start); !moved.ok()) discard(moved.status);
    std::int64_t offset = start;
    try {
      while (next_byte(record) >= 0) ++offset;
    } catch (const Failure&) {
      std::unique_ptr<Channel> gone = take(channel);
      files.close(gone->handle);
      throw;
    }
    if (auto moved = files.seek(record.handle, offset, Whence::start); !moved.ok()) discard(moved.status);
    record.cut_pending = offset < size.value;
  }
  record.fill = 0;
  record.position = 0;
  record.more_data = true;
}

}  // namespace

platform::FileSystem& file_system() { return environment().files(); }

void open_channel(const Text& name, int channel, Mode mode, WriteBlocks blocks) {
  if (name.empty()) fail(error::bad_file_name_or_number);
  bool device = is_device_name(name);
  Text path;
  if (!device) {
    FullPath full = full_path(name);
    if (full.pattern) fail(error::bad_file_name);
    path = std::move(full.path);
  }
  if (!in_range(channel)) fail(error::bad_file_name_or_number);
  if (find(channel)) fail(error::file_already_open);
  if (device) fail(error::device_unavailable);
  if (mode != Mode::input && is_open_anywhere(path)) fail(error::file_already_open);

  int handle = open_file(path, mode);
  try {
    auto record = std::make_unique<Channel>();
    record->mode = mode;
    record->handle = handle;
    record->full_name = std::move(path);
    record->cut_pending = mode == Mode::output;
    record->capacity = mode == Mode::input || blocks == WriteBlocks::large ? large_block : small_block;
    record->buffer = std::make_unique_for_overwrite<std::uint8_t[]>(record->capacity);
    table[static_cast<std::size_t>(channel)] = std::move(record);
  } catch (const std::bad_alloc&) {
    file_system().close(handle);
    fail(error::out_of_memory);
  }
  if (mode == Mode::append) append_scan(channel);
}

void close_channel(std::initializer_list<int> channels) {
  if (channels.size() == 0) {
    close_all();
    return;
  }
  for (int channel : channels) {
    if (find(channel)) close_one(channel);
  }
}

void close_all() {
  for (int channel = first_channel; channel <= last_channel; ++channel) {
    if (find(channel)) close_one(channel);
  }
}

bool at_end(int channel) {
  Channel& record = open_record(channel);
  if (record.mode != Mode::input) fail(error::bad_file_mode);
  if (!record.more_data) return true;
  if (record.position < record.mark) return false;  // a byte waits, in front of any mark
  if (read_byte(channel) < 0) return true;
  unread_byte(channel);
  return false;
}

int read_byte(int channel) {
  Channel& record = open_record(channel);
  if (record.mode != Mode::input) fail(error::bad_file_mode);
  if (record.more_data && record.position == record.fill) answer_stop();
  return next_byte(record);
}

void unread_byte(int channel) {
  Channel& record = open_record(channel);
  if (record.position > 0) --record.position;
}

std::string_view buffered_bytes(int channel) {
  Channel& record = open_record(channel);
  if (record.mode != Mode::input) fail(error::bad_file_mode);
  if (!record.more_data || record.position >= record.mark) return {};
  return {reinterpret_cast<const char*>(record.buffer.get() + record.position),
          record.mark - record.position};
}

void consume_buffered(int channel, std::size_t count) {
  Channel& record = open_record(channel);
  record.position = std::min(record.position + count, record.mark);
}

namespace {

Channel& output_record(int channel) {
  Channel& record = open_record(channel);
  if (record.mode == Mode::input) fail(error::bad_file_mode);
  return record;
}

// Writes out a full buffer to make room. A stop from outside is not answered here but where the
// programs read or ask, between two lines, so that no file is left holding half a line.
void make_room(int channel, Channel& record) {
  WriteOut outcome = write_out(record);
  if (outcome.short_write) {
    std::unique_ptr<Channel> gone = take(channel);
    file_system().close(gone->handle);
    fail_about(error::disk_full, gone->full_name);
  }
  if (!outcome.status.ok()) fail_about(transfer_error(outcome.status), record.full_name);
}

}  // namespace

void write_bytes(int channel, std::string_view bytes) {
  Channel& record = output_record(channel);
  while (!bytes.empty()) {
    if (record.position == record.capacity) make_room(channel, record);
    std::size_t count = std::min(bytes.size(), record.capacity - record.position);
    std::memcpy(record.buffer.get() + record.position, bytes.data(), count);
    record.position += count;
    // The column counts from the last carriage return of the run, or goes on from where it was.
    std::string_view run = bytes.substr(0, count);
    std::size_t last_return = run.rfind('\r');
    if (last_return != std::string_view::npos) {
      record.column = 0;
      run.remove_prefix(last_return + 1);
    }
    unsigned printable = 0;
    for (char c : run) printable += static_cast<unsigned char>(c) >= 0x20;
    record.column = static_cast<std::uint8_t>(record.column + printable);
    bytes.remove_prefix(count);
  }
}

int channel_column(int channel) { return open_record(channel).column; }

std::optional<Mode> channel_mode(int channel) {
  if (Channel* record = find(channel)) return record->mode;
  return std::nullopt;
}

bool is_open_anywhere(const Text& full_name) {
  return std::any_of(table.begin(), table.end(), [&](const std::unique_ptr<Channel>& record) {
    return record && record->full_name == full_name;
  });
}

}  // namespace console
