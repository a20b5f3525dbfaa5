#include "console/environment.h"

#include <gtest/gtest.h>

#include "console/channels.h"
#include "console/console_io.h"
#include "testing/fake_environment.h"

namespace console {
namespace {

using test_support::FakeEnvironment;

TEST(UsingEnvironment, PutsItsEnvironmentInPlaceAndGivesTheEarlierOneBack) {
  FakeEnvironment outer;
  UsingEnvironment using_outer(outer);
  write_stdout("a");
  {
    FakeEnvironment inner;
    UsingEnvironment using_inner(inner);
    write_stdout("b");
    EXPECT_EQ(&file_system(), inner.file_system);
    EXPECT_EQ(inner.out, "b");
  }
  write_stdout("c");
  EXPECT_EQ(outer.out, "ac");
  EXPECT_EQ(&file_system(), outer.file_system);
}

// Each change starts the console afresh: the terminal and standard input asked for anew, and a
// cleared screen.
TEST(UsingEnvironment, StartsTheConsoleAfreshOnEitherChange) {
  FakeEnvironment redirected;
  UsingEnvironment using_redirected(redirected);
  EXPECT_FALSE(stdout_is_terminal());
  EXPECT_FALSE(stdin_is_terminal());
  screen().put_text("left over");
  {
    FakeEnvironment on_terminal;
    on_terminal.on_terminal = true;
    UsingEnvironment using_terminal(on_terminal);
    EXPECT_EQ(terminal(), &on_terminal.fake_terminal);
    EXPECT_TRUE(stdin_is_terminal());
    EXPECT_EQ(screen().cell(1, 1).character, ' ');
    screen().put_text("shown");
    show_screen();
    EXPECT_EQ(on_terminal.fake_terminal.shown, 1);
  }
  // The outer fake has no terminal, so asking again gives null. The blank cell shows that neither
  // "left over" nor "shown" outlived the two resets between them and here.
  EXPECT_EQ(terminal(), nullptr);
  EXPECT_EQ(screen().cell(1, 1).character, ' ');
}

}  // namespace
}  // namespace console
