// Points the test program's own standard input and output elsewhere for as long as it lives, for
// tests of code that reads and writes them directly.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class Redirected {
 public:
  // Onto the given descriptors, which stay the caller's to close.
  Redirected(int input, int output);
  // Standard input reads these bytes and then meets its end; standard output goes into the file,
  // made afresh.
  Redirected(const std::string& input, const std::filesystem::path& output);
  ~Redirected();
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;

  // What is still unread on standard input (at most 256 bytes).
  std::string unread();

 private:
  int input_, output_;  // the test program's own, given back at the end
};

}  // namespace test_support
