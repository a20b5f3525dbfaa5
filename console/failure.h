// The one way to fail: `fail` throws a Failure that only a program's entry point catches
// (console/program.h), which writes the failure report and runs the end sequence.
#pragma once

#include <string>
#include <string_view>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace console {

// The place in the program where a failing operation was called. A default argument of
// `CallSite::current()` takes the caller's file and line (as std::source_location does, but the
// builtins also work with compilers whose library lacks it, such as the fuzzing build's clang).
class CallSite {
 public:
  static constexpr CallSite current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return CallSite(file, line);
  }
  constexpr CallSite(const char* file, unsigned line) : file_(file), line_(line) {}
#if defined(__cpp_lib_source_location)
  constexpr CallSite(const std::source_location& where) : file_(where.file_name()), line_(where.line()) {}
#endif
  constexpr const char* file_name() const { return file_; }
  constexpr unsigned line() const { return line_; }

 private:
  const char* file_;
  unsigned line_;
};

// Error numbers that the primitives raise, by their messages.
namespace error {
inline constexpr int illegal_function_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int type_mismatch = 13;
inline constexpr int out_of_string_space = 14;
inline constexpr int device_timeout = 24;
inline constexpr int device_fault = 25;
inline constexpr int out_of_paper = 27;
inline constexpr int bad_file_name_or_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_io_error = 57;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int disk_media_error = 72;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
}  // namespace error

struct Failure {
  int error;
  CallSite where;
  std::string subject = {};  // the path, file or line the failure is about, where that is known
};

// Ctrl-C or Ctrl-Break while a reply is typed.
struct BreakStop {};

// SIGTERM, SIGHUP or SIGINT from outside, answered where the program next looks.
struct OutsideStop {
  int signal;
};

[[noreturn]] void fail(int error, CallSite where = CallSite::current());
// The same, naming what failed ("C:\\UPLOADS", a work-file line) for the line on standard error.
[[noreturn]] void fail_about(int error, std::string_view subject, CallSite where = CallSite::current());

// The message of an error number; "Unprintable error" for a number without one.
std::string_view error_message(int error);

// The call site as four upper-case hex digits for the source file, ":", four for the line.
std::string failure_location(const CallSite& where);

}  // namespace console
