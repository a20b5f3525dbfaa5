#include "console/environment.h"

#include "console/console_io.h"

namespace console {

namespace {

platform::Environment* current = nullptr;

}  // namespace

platform::Environment& environment() { return current ? *current : platform::host_environment(); }

UsingEnvironment::UsingEnvironment(platform::Environment& environment) : before_(current) {
  current = &environment;
  reset_console();
  start_console();
}

UsingEnvironment::~UsingEnvironment() {
  current = before_;
  reset_console();
  // Back on the host, the console is started where the program starts it, as without a test.
  if (current) start_console();
}

}  // namespace console
