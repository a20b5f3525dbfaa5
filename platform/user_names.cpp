#include "platform/user_names.h"

#include <unistd.h>

#include <fstream>

namespace platform {

std::string user_name(uid_t uid) {
  std::ifstream users("/etc/passwd");
  std::string line;
  const std::string number = std::to_string(uid);
  while (std::getline(users, line)) {
    // name:password:uid:...
    std::size_t first = line.find(':');
    std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    std::size_t third = second == std::string::npos ? second : line.find(':', second + 1);
    if (third != std::string::npos && line.compare(second + 1, third - second - 1, number) == 0)
      return line.substr(0, first);
  }
  return number;
}

std::string own_user_name() { return user_name(::geteuid()); }

}  // namespace platform
