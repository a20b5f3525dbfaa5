// An environment that hands every service to another one: a test overrides only the services it
// stands in for, and the rest stay those of the environment it wraps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host_environment.h"

namespace console {

class EnvironmentWrapper : public Environment {
 public:
  explicit EnvironmentWrapper(Environment& target) : target_(target) {}
  Environment& target() const { return target_; }

  platform::FileSystem& files() override { return target_.files(); }
  platform::FileService& file_service() override { return target_.file_service(); }
  ProgramStarter& programs() override { return target_.programs(); }
  const dosfs::Drives& drives() override { return target_.drives(); }
  std::filesystem::path helper_folder() override { return target_.helper_folder(); }
  std::vector<std::string> variables() override { return target_.variables(); }
  platform::Terminal* terminal() override { return target_.terminal(); }
  bool stdin_is_terminal() override { return target_.stdin_is_terminal(); }
  bool stdout_is_terminal() override { return target_.stdout_is_terminal(); }
  bool stdin_echoes_lines() override { return target_.stdin_echoes_lines(); }
  bool write_stdout(std::string_view bytes) override { return target_.write_stdout(bytes); }
  bool write_stderr(std::string_view bytes) override { return target_.write_stderr(bytes); }
  std::optional<unsigned char> read_stdin_byte() override { return target_.read_stdin_byte(); }

 private:
  Environment& target_;
};

}  // namespace console
