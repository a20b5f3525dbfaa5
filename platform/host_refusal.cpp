#include "platform/host_refusal.h"

#include <cerrno>
#include <cstring>

namespace platform {

Refusal refusal_of(int error_number, HostCall call, bool directory_missing) {
  const bool writing = call == HostCall::write || call == HostCall::close;
  switch (error_number) {
    case 0: return Refusal::none;
    case ENOENT: return directory_missing ? Refusal::path_not_found : Refusal::file_not_found;
    case ENOTDIR: return Refusal::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR: return Refusal::access_denied;
    case EROFS: return Refusal::write_protected;
    case ENOMEM: return Refusal::no_memory;
    case EAGAIN: return call == HostCall::start ? Refusal::no_memory : Refusal::other;  // no process left
    case ENOSPC:
    case EDQUOT: return call == HostCall::create ? Refusal::no_room_for_entry : Refusal::disk_full;
    case EMFILE:
    case ENFILE: return Refusal::no_handles;
    case EIO: return writing ? Refusal::write_fault : Refusal::bad_medium;
    case ENXIO:
    case ENODEV: return Refusal::unknown_unit;
    case ETXTBSY:
    case EBUSY: return Refusal::sharing_violation;
    default: return Refusal::other;
  }
}

Status command_write_refused(int error_number, const std::filesystem::path& path) {
  Refusal refusal = Refusal::other;
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: refusal = Refusal::disk_full; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: refusal = Refusal::access_denied; break;
    case ENOENT:
    case ENOTDIR: refusal = Refusal::path_not_found; break;
    default: break;
  }
  return Status(refusal, host_words(error_number, path));
}

std::string host_words(int error_number, const std::filesystem::path& path) {
  if (path.empty()) return std::strerror(error_number);
  return path.string() + ": " + std::strerror(error_number);
}

Status status_of(int error_number, HostCall call, const std::filesystem::path& path, bool directory_missing) {
  const Refusal refusal = refusal_of(error_number, call, directory_missing);
  if (refusal == Refusal::none) return {};
  return Status(refusal, host_words(error_number, path));
}

}  // namespace platform
