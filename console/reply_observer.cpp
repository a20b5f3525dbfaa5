/*
 * Holds one program-wide callback in a function-local static, built on first use, and hands it
 * each entered reply unless it is empty.
 */
#include "console/reply_observer.h"

namespace console {

namespace {
std::function<void(const Text&)>& observer() {
  static std::function<void(const Text&)> watching;
  return watching;
}
}  // namespace

void set_reply_observer(std::function<void(const Text&)> watching) { observer() = std::move(watching); }

void reply_entered(const Text& reply) {
  if (observer()) observer()(reply);
}

}  // namespace console
