// The points at which the journal's work reaches the disk, counted so that tests can stop the
// program at any one of them as a crash would: QUILLDOCK_TEST_KILL_AT_JOURNAL_STEP=K ends the
// process with SIGKILL at the K-th point (counting from 1). Without the setting nothing happens.
#pragma once

namespace quilldock {

void reached_journal_step();

}  // namespace quilldock
