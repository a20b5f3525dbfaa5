#include "platform/host_refusal.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

TEST(HostRefusal, EveryHostErrorHasItsDosKind) {
  struct Case {
    int error;
    HostCall call;
    bool directory_missing;
    Refusal refusal;
  } cases[] = {
      {0, HostCall::open, false, Refusal::none},
      {ENOENT, HostCall::open, false, Refusal::file_not_found},
      {ENOENT, HostCall::open, true, Refusal::path_not_found},
      {ENOENT, HostCall::create, true, Refusal::path_not_found},
      {ENOTDIR, HostCall::open, false, Refusal::path_not_found},
      {EACCES, HostCall::open, false, Refusal::access_denied},
      {EPERM, HostCall::remove, false, Refusal::access_denied},
      {EISDIR, HostCall::open, false, Refusal::access_denied},
      {EROFS, HostCall::create, false, Refusal::write_protected},
      {ENOSPC, HostCall::create, false, Refusal::no_room_for_entry},
      {EDQUOT, HostCall::create, false, Refusal::no_room_for_entry},
      {ENOSPC, HostCall::write, false, Refusal::disk_full},
      {EDQUOT, HostCall::write, false, Refusal::disk_full},
      {ENOSPC, HostCall::close, false, Refusal::disk_full},
      {EMFILE, HostCall::open, false, Refusal::no_handles},
      {ENFILE, HostCall::create, false, Refusal::no_handles},
      {EIO, HostCall::read, false, Refusal::bad_medium},
      {EIO, HostCall::open, false, Refusal::bad_medium},
      {EIO, HostCall::write, false, Refusal::write_fault},
      {EIO, HostCall::close, false, Refusal::write_fault},
      {ENXIO, HostCall::open, false, Refusal::unknown_unit},
      {ENODEV, HostCall::open, false, Refusal::unknown_unit},
      {ETXTBSY, HostCall::open, false, Refusal::sharing_violation},
      {EBUSY, HostCall::remove, false, Refusal::sharing_violation},
      {ENOMEM, HostCall::start, false, Refusal::no_memory},
      {EAGAIN, HostCall::start, false, Refusal::no_memory},
      {EAGAIN, HostCall::read, false, Refusal::other},
      {EINVAL, HostCall::write, false, Refusal::other},
      {ELOOP, HostCall::open, false, Refusal::other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal_of(c.error, c.call, c.directory_missing), c.refusal)
        << "errno " << c.error << " call " << static_cast<int>(c.call);
}

// A command's write tells fewer kinds apart than the file services: a file size limit is a full
// disk to it, a read-only disk a refused file.
TEST(HostRefusal, ACommandsWriteHasTheInterpretersKinds) {
  struct Case {
    int error;
    Refusal refusal;
  } cases[] = {
      {ENOSPC, Refusal::disk_full},
      {EDQUOT, Refusal::disk_full},
      {EFBIG, Refusal::disk_full},
      {EACCES, Refusal::access_denied},
      {EROFS, Refusal::access_denied},
      {ETXTBSY, Refusal::access_denied},
      {ENOENT, Refusal::path_not_found},
      {ENOTDIR, Refusal::path_not_found},
      {EIO, Refusal::other},
      {EBADF, Refusal::other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(command_write_refused(c.error).refusal(), c.refusal) << "errno " << c.error;
  EXPECT_EQ(command_write_refused(EBADF).message(), "Bad file descriptor");
  EXPECT_EQ(command_write_refused(EIO, "/srv/c/DEST/A.ZIP").message(),
            "/srv/c/DEST/A.ZIP: Input/output error");
}

TEST(HostRefusal, AStatusNamesThePathAndTheHostsWords) {
  const Status refused = status_of(EACCES, HostCall::open, "/srv/c/UPLOADS");
  EXPECT_EQ(refused.refusal(), Refusal::access_denied);
  EXPECT_EQ(refused.message(), "/srv/c/UPLOADS: Permission denied");
  EXPECT_TRUE(status_of(0, HostCall::open, "/srv/c").ok());
  EXPECT_EQ(status_of(0, HostCall::open, "/srv/c").message(), "");
}

}  // namespace
}  // namespace platform
