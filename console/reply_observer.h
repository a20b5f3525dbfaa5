// Each reply as the operator entered it, refused ones included, for whoever records the run.
#pragma once

#include <functional>

#include "console/text.h"

namespace console {

// Called with every reply that Enter ends (not one that a break cuts off); an empty function
// records nothing.
void set_reply_observer(std::function<void(const Text&)> observer);
void reply_entered(const Text& reply);

}  // namespace console
