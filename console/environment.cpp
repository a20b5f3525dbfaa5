#include "console/environment.h"

#include "console/console_io.h"

namespace console {

namespace {

console::Environment* current = nullptr;

}  // namespace

console::Environment& environment() { return current ? *current : console::host_environment(); }

UsingEnvironment::UsingEnvironment(console::Environment& environment) : before_(current) {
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
