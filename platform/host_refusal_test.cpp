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
      {EINVAL, HostCall::write, false, Refusal::other},
      {ELOOP, HostCall::open, false, Refusal::other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal_of(c.error, c.call, c.directory_missing), c.refusal)
        << "errno " << c.error << " call " << static_cast<int>(c.call);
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
