// tollsum's whole run: the cost file rebuilt from the work file.
#pragma once

#include "console/text.h"

namespace tollsum {

void build_cost_list();

// One work-file line read as tollsum reads it: leading blanks and tabs skipped, trailing blanks
// removed. The whole line stays one item, commas included.
console::Text work_line_item(const console::Text& line);

// The cost of a work-file item: the value of its last item, the characters after the last run of
// blanks (the whole item when it holds no blank).
float cost_of(const console::Text& item);

}  // namespace tollsum
