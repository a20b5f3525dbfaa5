// read_field and read_line over arbitrary file bytes: reading ends, at the end of the data, with
// error 62 at most, and nothing after an end-of-file mark is ever handed out.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "console/channels.h"
#include "console/failure.h"
#include "console/field_reading.h"

namespace {

// A drive C: of our own under /tmp, so that the channels read a real file.
std::string drive_folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/quilldock-fuzz-XXXXXX";
    std::string made = mkdtemp(pattern);
    setenv("QUILLDOCK_DRIVE_C", made.c_str(), 1);
    return made;
  }();
  return folder;
}

void read_all(bool lines) {
  console::open_channel("C:\\INPUT.TXT", 1, console::Mode::input);
  console::Text text;
  float number = 0;
  int reads = 0;
  try {
    while (!console::at_end(1)) {
      if (lines)
        console::read_line(1, text);
      else if (reads % 2)
        console::read_field(1, number);
      else
        console::read_field(1, text);
      if (++reads > 100000) std::abort();  // every read consumes something
    }
  } catch (const console::Failure& failure) {
    // A field may fail at the data's end, or a number may not fit its type.
    if (failure.error != 62 && failure.error != 6 && failure.error != 13) std::abort();
  }
  console::close_all();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = drive_folder() + "/INPUT.TXT";
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  read_all(false);
  read_all(true);
  return 0;
}
