#include <gtest/gtest.h>

#include "console/refusal_errors.h"

namespace console {
namespace {

using platform::Refusal;

// The row for no_room_for_entry, for example, expects 53, 67 and 75 for the three opens, 67 for
// creating and 75 for a transfer.
struct RefusalCase {
  Refusal refusal;
  int input, output, append;  // opening an existing file in each mode
  int create;                 // creating it for output (append differs only for other refusals)
  int transfer;               // reading, writing out, closing
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, GivesTheErrorOfEachOperation) {
  const RefusalCase& c = GetParam();
  EXPECT_EQ(open_error(platform::Status(c.refusal), Mode::input), c.input);
  EXPECT_EQ(open_error(platform::Status(c.refusal), Mode::output), c.output);
  EXPECT_EQ(open_error(platform::Status(c.refusal), Mode::append), c.append);
  EXPECT_EQ(create_error(platform::Status(c.refusal), Mode::output), c.create);
  EXPECT_EQ(transfer_error(platform::Status(c.refusal)), c.transfer);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusalTest,
                         ::testing::Values(RefusalCase{Refusal::path_not_found, 76, 76, 76, 76, 75},
                                           RefusalCase{Refusal::access_denied, 75, 75, 75, 75, 75},
                                           RefusalCase{Refusal::sharing_violation, 70, 70, 70, 70, 70},
                                           RefusalCase{Refusal::no_room_for_entry, 53, 67, 75, 67, 75},
                                           RefusalCase{Refusal::no_handles, 53, 67, 75, 67, 75},
                                           RefusalCase{Refusal::other, 53, 67, 75, 67, 75},
                                           RefusalCase{Refusal::no_memory, 53, 67, 75, 67, 75},
                                           RefusalCase{Refusal::stopped, 53, 67, 75, 67, 75},
                                           RefusalCase{Refusal::reader_gone, 53, 67, 75, 67, 75},
                                           RefusalCase{Refusal::disk_full, 53, 67, 75, 67, 61},
                                           // The device-error rule, the same in every operation.
                                           RefusalCase{Refusal::write_protected, 70, 70, 70, 70, 70},
                                           RefusalCase{Refusal::not_ready, 71, 71, 71, 71, 71},
                                           RefusalCase{Refusal::unknown_unit, 68, 68, 68, 68, 68},
                                           RefusalCase{Refusal::write_fault, 25, 25, 25, 25, 25},
                                           RefusalCase{Refusal::bad_medium, 72, 72, 72, 72, 72}));

TEST(Refusal, CreatingForAppendGives75ForOtherRefusals) {
  EXPECT_EQ(create_error(platform::Status(Refusal::other), Mode::append), 75);
  EXPECT_EQ(create_error(platform::Status(Refusal::no_room_for_entry), Mode::append), 67);
}

}  // namespace
}  // namespace console
