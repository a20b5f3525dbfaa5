#include "quilldock/program_values.h"

namespace quilldock {

ProgramValues& program_values() {
  static ProgramValues values;
  return values;
}

}  // namespace quilldock
