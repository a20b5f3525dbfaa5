#include "console/refusal_errors.h"

#include <optional>

#include "console/failure.h"

namespace console {

using platform::Refusal;
using platform::Status;

namespace {

// Drive not ready, a write-protected disk, an unreadable medium and their kind give their error
// at once, without asking the operator anything; nothing for another refusal.
std::optional<int> device_error(const Status& status) {
  switch (status.refusal()) {
    case Refusal::write_protected: return error::permission_denied;
    case Refusal::unknown_unit: return error::device_unavailable;
    case Refusal::write_fault: return error::device_fault;
    case Refusal::not_ready: return error::disk_not_ready;
    case Refusal::bad_medium: return error::disk_media_error;
    default: return std::nullopt;
  }
}

// What "any other refusal" gives, which differs by mode.
int other_open_error(Mode mode) {
  switch (mode) {
    case Mode::input: return error::file_not_found;
    case Mode::output: return error::too_many_files;
    case Mode::append: break;
  }
  // Append arrives here by leaving the switch.
  return error::path_file_access_error;
}

}  // namespace

int open_error(const Status& status, Mode mode) {
  if (auto device = device_error(status)) return *device;
  switch (status.refusal()) {
    case Refusal::file_not_found: return mode == Mode::input ? error::file_not_found : other_open_error(mode);
    case Refusal::path_not_found: return error::path_not_found;
    case Refusal::sharing_violation: return error::permission_denied;
    case Refusal::access_denied: return error::path_file_access_error;
    default: return other_open_error(mode);
  }
}

int create_error(const Status& status, Mode mode) {
  if (auto device = device_error(status)) return *device;
  switch (status.refusal()) {
    case Refusal::path_not_found: return error::path_not_found;
    case Refusal::no_room_for_entry: return error::too_many_files;
    case Refusal::access_denied: return error::path_file_access_error;
    case Refusal::sharing_violation: return error::permission_denied;
    default: return other_open_error(mode);
  }
}

int transfer_error(const Status& status) {
  if (auto device = device_error(status)) return *device;
  switch (status.refusal()) {
    case Refusal::disk_full: return error::disk_full;
    case Refusal::sharing_violation: return error::permission_denied;
    default: return error::path_file_access_error;
  }
}

int find_error(const Status& status) { return device_error(status).value_or(error::file_not_found); }

// A device error by the device-error rule, access denied 75, all else 53.
int delete_error(const Status& status) {
  if (auto device = device_error(status)) return *device;
  return status.refusal() == Refusal::access_denied ? error::path_file_access_error : error::file_not_found;
}

int start_error(const Status& status) {
  return status.refusal() == Refusal::no_memory ? error::out_of_memory : error::illegal_function_call;
}

int directory_check_error(const Status& status) {
  return device_error(status).value_or(error::path_not_found);
}

}  // namespace console
