// Showing an archive's description (its .DIZ members) and entering a file's download cost.
#pragma once

#include <string>

namespace quilldock {

void view_zip_description();
void view_arj_description();
// The description of an archive of the offered kind (archive_kinds.h): ZIP and ARJ by their own
// views, any other kind through the interpreter's VIEWDIZ.
void view_description(const std::string& kind);

// Asks the cost, makes it `cost` (the review passes the last cost), appends it to the cost file
// and clears the screen.
void enter_cost(float& cost);

}  // namespace quilldock
