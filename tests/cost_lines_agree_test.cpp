// quilldock's appended cost lines and tollsum's rebuilt ones are the same bytes.
#include <gtest/gtest.h>

#include "tests/scripted_run.h"

namespace tests {
namespace {

TEST(CostLines, QuilldockAndTollsumWriteTheSameBytes) {
  TempDrives drives;
  drives.write('C', "UPLOADS/A.TXT", "a");
  drives.write('C', "UPLOADS/B.TXT", "b");
  drives.write('C', "UPLOADS/C.TXT", "c");
  // The folder comes first, then five replies a file: add it, destination, area, yes to a cost,
  // the cost. A .TXT name gets no description question.
  std::string replies =
      "C:\\UPLOADS\r\ny\r\nD:\\\r\n1\r\ny\r\n1000\r\n"
      "y\r\nD:\\\r\n2\r\ny\r\n-12.5\r\n"
      "y\r\nD:\\\r\n3\r\ny\r\n.25\r\n";
  ChildResult quilldock = run_quilldock(drives, replies);
  ASSERT_EQ(quilldock.status, 0) << quilldock.output;
  // Kept before tollsum runs, because that rewrites the same file.
  std::string appended = drives.read('C', "TEMP/COSTFILE.DAT");
  // "A.TXT" is padded to 14 columns, then comes the sign column: blank for 1000, the minus for
  // -12.5.
  EXPECT_EQ(appended, "A.TXT          1000 \r\nB.TXT         -12.5 \r\nC.TXT          .25 \r\n");

  ChildResult tollsum = run_scripted(built_program("tollsum"), "", drives.environment(), drives.root('C'));
  ASSERT_EQ(tollsum.status, 0) << tollsum.output;
  EXPECT_EQ(drives.read('C', "TEMP/COSTFILE.DAT"), appended);
}

}  // namespace
}  // namespace tests
