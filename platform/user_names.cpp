#include "platform/user_names.h"

#include <unistd.h>

#include <string_view>

#include "platform/file_service.h"

namespace platform {

std::string user_name(uid_t uid) {
  // Through the file service, not the stream library, whose setup would cost every helper's start.
  const std::string passwd = host_file_service().read_file("/etc/passwd").value;
  const std::string number = std::to_string(uid);
  std::string_view rest = passwd;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // name:password:uid:...
    std::size_t first = line.find(':');
    std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    std::size_t third = second == std::string_view::npos ? second : line.find(':', second + 1);
    if (third != std::string_view::npos && line.substr(second + 1, third - second - 1) == number)
      return std::string(line.substr(0, first));
  }
  return number;
}

std::string own_user_name() { return user_name(::geteuid()); }

}  // namespace platform
