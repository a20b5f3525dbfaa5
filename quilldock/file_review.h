// The review: one turn per name of the file list, and the work file for WCFILE.
#pragma once

namespace quilldock {

// Walks C:\TEMP\FILES.BBS and writes C:\TEMP\WORKFILE.DAT; leaves both channels open for the end
// of the run to close.
void review_files();

}  // namespace quilldock
