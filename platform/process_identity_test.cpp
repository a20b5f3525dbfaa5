#include "platform/process_identity.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/user_names.h"

namespace platform {
namespace {

TEST(ProcessIdentity, NamesThisProcessAndNoneThatIsGone) {
  const std::string own = process_identity(own_process_id());
  // The boot id, a colon, the start time in clock ticks.
  ASSERT_GT(own.size(), 37u) << own;
  EXPECT_EQ(own[36], ':') << own;
  EXPECT_EQ(own.find_first_not_of("0123456789", 37), std::string::npos) << own;
  EXPECT_TRUE(process_still_there(own_process_id(), own));
  EXPECT_FALSE(process_still_there(own_process_id(), own + "0"));

  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(process_identity(child), "");
}

TEST(UserNames, NameTheUserAsPasswdDoesAndANumberNobodyHasByTheNumber) {
  const passwd* own = ::getpwuid(::geteuid());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own_user_name(), own->pw_name);
  EXPECT_EQ(user_name(4000000001u), "4000000001");
}

}  // namespace
}  // namespace platform
