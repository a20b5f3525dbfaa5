// The directory scan: DIR's listing of the source directory turned into the file list.
#pragma once

#include "console/text.h"

namespace quilldock {

// Lists the source directory into C:\TEMP\FILELIST.BBS and writes C:\TEMP\FILES.BBS from it.
void scan_directory();

// Whether a listing line describes a directory entry: it begins with neither a blank nor ".".
bool is_entry_line(const console::Text& line);

// The file name of one listing line: columns 1 to 8, a dot, columns 10 to 12, trailing blanks off.
console::Text listing_name(const console::Text& line);

}  // namespace quilldock
