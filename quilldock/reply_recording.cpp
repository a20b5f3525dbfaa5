#include "quilldock/reply_recording.h"

#include <cstring>

#include "console/reply_observer.h"
#include "platform/durable_files.h"

namespace quilldock {

namespace {

platform::FlushedAppendFile& record_file() {
  static platform::FlushedAppendFile file;
  return file;
}

std::string& first_fault() {
  static std::string fault;
  return fault;
}

}  // namespace

std::string start_reply_recording(const std::string& file) {
  // Emptying the file that standard input replays from would lose the replies being replayed.
  if (platform::is_standard_input(file)) return "it is the file that standard input reads the replies from";
  if (int error = record_file().open(file, platform::FlushedAppendFile::Start::empty, 0644))
    return std::strerror(error);
  // After the first reply that cannot be written the record stops: a record with a gap would
  // replay another run.
  console::set_reply_observer([](const console::Text& reply) {
    if (!first_fault().empty()) return;
    if (int error = record_file().append(reply + "\r\n")) first_fault() = std::strerror(error);
  });
  return "";
}

std::string reply_recording_fault() { return first_fault(); }

}  // namespace quilldock
