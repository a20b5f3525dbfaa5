// Every test program runs with a home folder of its own, made before main under /tmp and removed
// at its end: HOME and the XDG folders point into it, so that a test, or a program it starts in
// the test's own environment, never writes the user's default drive, journal or kept names, and
// two test programs never share them. Compiled into each test program (not the library), so that
// it is always linked.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TestHome {
 public:
  TestHome() {
    std::string pattern = "/tmp/qd-home-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    setenv("HOME", folder_.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      unsetenv(name);
  }
  ~TestHome() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

 private:
  std::filesystem::path folder_;
};

const TestHome test_home;

}  // namespace
