// PKUNZIP, as the programs call it: PKUNZIP -c ARCHIVE PATTERN...
#include <string>
#include <vector>

#include "platform/stop_signals.h"
#include "shell/helper_mains.h"
#include "shell/pkunzip.h"

int pkunzip_main(int argc, char** argv) {
  platform::install_stop_signals();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return shell::run_pkunzip(arguments);
}
