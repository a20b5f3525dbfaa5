// read_field and read_line over arbitrary file bytes: every read consumes something, reading
// ends at the end of the data with error 62 at most (6 or 13 for a number that does not fit),
// and nothing at or after an end-of-file mark, and no NUL, is ever handed out. read_line gives
// the data before the mark back whole, less its NULs and the CR LF pairs that end lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/channels.h"
#include "console/failure.h"
#include "console/field_reading.h"
#include "testing/console_files.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

bool clean(const console::Text& text) {
  return text.find('\x1a') == console::Text::npos && text.find('\0') == console::Text::npos;
}

void read_fields(const std::string& data) {
  console::open_channel("C:\\INPUT.TXT", 1, console::Mode::input);
  console::Text text;
  float number = 0;
  std::size_t reads = 0;
  try {
    while (!console::at_end(1)) {
      if (reads % 2) {
        console::read_field(1, number);
      } else {
        console::read_field(1, text);
        require(clean(text) && text.size() <= data.size());
      }
      require(++reads <= data.size());
    }
  } catch (const console::Failure& failure) {
    require(failure.error == 62 || failure.error == 6 || failure.error == 13);
  }
  console::close_all();
}

void read_lines(const std::string& data) {
  std::string before_mark = data.substr(0, data.find('\x1a'));
  std::string expected;
  for (char c : before_mark)
    if (c != '\0') expected += c;

  console::open_channel("C:\\INPUT.TXT", 1, console::Mode::input);
  std::string joined;
  std::size_t lines = 0;
  console::Text line;
  while (!console::at_end(1)) {
    console::read_line(1, line);
    require(clean(line));
    joined += line;
    ++lines;
  }
  console::close_all();
  // The lines are the data in order, less only the CR (and LF after it) that ended each line.
  std::size_t k = 0;
  for (char c : expected) {
    if (k < joined.size() && joined[k] == c) {
      ++k;
    } else {
      require(c == '\r' || c == '\n');
    }
  }
  require(k == joined.size());
  require(expected.size() - joined.size() <= 2 * lines);
  std::size_t carriage_returns = 0;
  for (char c : expected) carriage_returns += c == '\r';
  require(lines <= carriage_returns + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static console::UsingMemoryFiles memory;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  memory.files.put("/c/INPUT.TXT", bytes);
  read_fields(bytes);
  read_lines(bytes);
  return 0;
}
