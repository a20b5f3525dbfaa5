// A user's name for messages, as /etc/passwd gives it. The programs are linked statically, where
// the name service's modules cannot be loaded: a user that the file does not hold is named by
// the number alone.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

std::string user_name(uid_t uid);

}  // namespace platform
