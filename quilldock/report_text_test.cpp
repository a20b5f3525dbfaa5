#include "quilldock/report_text.h"

#include <gtest/gtest.h>

namespace quilldock {
namespace {

TEST(ReportForTerminal, NoByteReachesTheTerminalAsAControl) {
  struct Case {
    std::string bytes, shown;
  };
  for (const Case& c : {
           Case{"Run 1  from C:\\UPLOADS\n", "Run 1  from C:\\UPLOADS\n"},
           Case{"\x1b]0;owned\x07", "\u2190]0;owned\u2022"},  // ESC ] ... BEL
           Case{"\x9b"
                "2J",
                "\u00a22J"},  // an 8-bit CSI: CP437's cent sign
           Case{"\xc2\x9b"
                "2J",
                "\u252c\u00a22J"},                          // U+009B in UTF-8 is no letter
           Case{"CAF\x90.ZIP", "CAF\u00c9.ZIP"},            // CP437's E acute
           Case{"/srv/caf\xc3\xa9/x", "/srv/caf\u00e9/x"},  // a UTF-8 host path stays
           Case{"\r\x7f\x01", "\u266a\u2302\u263a"},
       }) {
    EXPECT_EQ(report_for_terminal(c.bytes), c.shown) << c.bytes;
  }
}

}  // namespace
}  // namespace quilldock
