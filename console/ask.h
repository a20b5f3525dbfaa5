// ask: the prompt, the reply editor, and the check of the reply against its targets.
#pragma once

#include <initializer_list>
#include <variant>

#include "console/text.h"

namespace console {

using Target = std::variant<Text*, float*>;

// Shows the prompt, "?" and a blank, reads replies until one fits the targets, then stores
// one item in each. A break (Ctrl-C) throws BreakStop, a stop signal OutsideStop.
void ask(const Text& prompt, std::initializer_list<Target> targets);
inline void ask(const Text& prompt, Text& target) { ask(prompt, {Target{&target}}); }
inline void ask(const Text& prompt, float& target) { ask(prompt, {Target{&target}}); }

}  // namespace console
