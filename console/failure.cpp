#include "console/failure.h"

#include <cstdint>
#include <cstdio>

namespace console {

// The default call site is taken where fail is called, so a helper that wants its own caller's
// place reported must pass a CallSite on.
void fail(int error, CallSite where) { throw Failure{error, where}; }

void fail_about(int error, std::string_view subject, CallSite where) {
  throw Failure{error, where, std::string(subject)};
}

std::string_view error_message(int number) {
  switch (number) {
    case error::illegal_function_call: return "Illegal function call";
    case error::overflow: return "Overflow";
    case error::out_of_memory: return "Out of memory";
    case error::type_mismatch: return "Type mismatch";
    case error::out_of_string_space: return "Out of string space";
    case error::device_timeout: return "Device timeout";
    case error::device_fault: return "Device fault";
    case error::out_of_paper: return "Out of paper";
    case error::bad_file_name_or_number: return "Bad file name or number";
    case error::file_not_found: return "File not found";
    case error::bad_file_mode: return "Bad file mode";
    case error::file_already_open: return "File already open";
    case error::device_io_error: return "Device I/O error";
    case error::disk_full: return "Disk full";
    case error::input_past_end: return "Input past end of file";
    case error::bad_file_name: return "Bad file name";
    case error::too_many_files: return "Too many files";
    case error::device_unavailable: return "Device unavailable";
    case error::permission_denied: return "Permission denied";
    case error::disk_not_ready: return "Disk not ready";
    case error::disk_media_error: return "Disk-media error";
    case error::path_file_access_error: return "Path/File access error";
    case error::path_not_found: return "Path not found";
    default: return "Unprintable error";
  }
}

std::string failure_location(const CallSite& where) {
  // The source file is named by a 16-bit hash of its base name, so the figure stays the same
  // wherever the tree was built.
  std::string_view file = where.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  // The cast keeps a byte above 0x7F from being sign-extended into the upper bits where char is
  // signed.
  for (char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Four digits, the colon, four digits and the closing NUL fill it exactly.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>((hash ^ (hash >> 16)) & 0xFFFF),
                static_cast<unsigned>(where.line() & 0xFFFF));
  return text;
}

}  // namespace console
