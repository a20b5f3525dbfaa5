// The reports of --history and --undo as a terminal must get them. They hold texts from the
// journal: DOS names and typed replies in code page 437, host paths in UTF-8, and whatever bytes
// an upload's name or a reply brought in. On a terminal none of them may reach it as a control
// (an ESC sequence, an 8-bit CSI), and a code page 437 letter shows as on the screen.
#pragma once

#include <string>
#include <string_view>

namespace quilldock {

// Line feeds and tabs stay; a UTF-8 character from U+00A0 on (a host path's letters) stays; every
// other byte (a control, DEL, a byte of no such character) becomes the UTF-8 form of its code
// page 437 glyph.
std::string report_for_terminal(std::string_view report);

}  // namespace quilldock
