// Showing an archive's description (its .DIZ members) and entering a file's download cost.
#pragma once

namespace quilldock {

void view_zip_description();
void view_arj_description();

// Asks the cost, makes it `cost` (the review passes the last cost), appends it to the cost file
// and clears the screen.
void enter_cost(float& cost);

}  // namespace quilldock
