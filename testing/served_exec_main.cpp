// A stand-in for our interpreter in the program starter's tests: it serves its starts
// (fork_server.h), and each start runs the program named by its first argument with the rest, so
// that a test sees the state in which a served start was placed.
#include <unistd.h>

#include "platform/fork_server.h"

int main(int argc, char** argv) {
  platform::serve_starts_when_asked(argc, argv);
  if (argc < 2) return 2;
  execv(argv[1], argv + 1);
  return 127;
}
