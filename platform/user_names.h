// A user's name for messages, as /etc/passwd gives it. The programs are linked statically, where
// the name service's modules cannot be loaded: a user that the file does not hold is named by
// the number alone.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

std::string user_name(uid_t uid);
// The name of the user the program runs as.
std::string own_user_name();

}  // namespace platform
