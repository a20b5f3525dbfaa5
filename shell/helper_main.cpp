// One program for the three helpers, which is each of them by the name it is started as (a link
// named command, pkunzip or arj): one file to load instead of three, and the shared code once.
#include <string_view>

#include "platform/std_streams.h"
#include "shell/helper_mains.h"

int main(int argc, char** argv) {
  std::string_view name = argc > 0 ? argv[0] : "";
  if (auto slash = name.rfind('/'); slash != name.npos) name.remove_prefix(slash + 1);
  if (name == "command") return command_main(argc, argv);
  if (name == "pkunzip") return pkunzip_main(argc, argv);
  if (name == "arj") return arj_main(argc, argv);
  platform::write_stderr_bytes("quilldock-helper: start it as command, pkunzip or arj\n");
  return 2;
}
