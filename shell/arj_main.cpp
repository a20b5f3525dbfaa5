// ARJ, as the programs call it: ARJ e ARCHIVE PATTERN..., the patterns matched case-blind.
#include <string>
#include <vector>

#include "platform/stop_signals.h"
#include "shell/arj.h"
#include "shell/helper_mains.h"

int arj_main(int argc, char** argv) {
  platform::install_stop_signals();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return shell::run_arj(arguments);
}
