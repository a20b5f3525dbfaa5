// How a host service ends: done, or refused. A refusal carries the kind of refusal DOS would have
// given, which the console turns into an error number in one place (console/refusal_errors.h),
// and the host's own words for standard error or a log. The one way platform/ says "failed".
#pragma once

#include <string>
#include <utility>

namespace platform {

// What DOS answered when it refused; the last few are ends that DOS had no answer for.
enum class Refusal {
  none,
  file_not_found,
  path_not_found,
  access_denied,
  sharing_violation,
  no_room_for_entry,
  no_handles,
  disk_full,  // a write of fewer bytes than asked
  write_protected,
  not_ready,
  unknown_unit,
  write_fault,
  bad_medium,
  no_memory,    // no memory or processes left to start a program
  stopped,      // a stop arrived before the work was done; what was there is left as it was
  reader_gone,  // nobody reads the pipe any more: it took all it wanted
  other,
};

class Status {
 public:
  Status() = default;  // done
  explicit Status(Refusal refusal, std::string message = {})
      : refusal_(refusal), message_(std::move(message)) {}

  bool ok() const { return refusal_ == Refusal::none; }
  Refusal refusal() const { return refusal_; }
  // What the host said, with the path it said it of ("/srv/c/UPLOADS: Permission denied");
  // empty when done.
  const std::string& message() const { return message_; }

 private:
  Refusal refusal_ = Refusal::none;
  std::string message_;
};

// A value, or the refusal that kept it from being made.
template <class T>
struct Result {
  T value{};
  Status status = {};
  bool ok() const { return status.ok(); }
};

}  // namespace platform
