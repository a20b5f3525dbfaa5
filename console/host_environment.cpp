#include "console/host_environment.h"

#include <filesystem>
#include <memory>

#include "dosfs/host_file_system.h"
#include "platform/cp437.h"
#include "platform/self_location.h"
#include "platform/std_streams.h"

namespace console {

using platform::FileService;
using platform::FileSystem;
using platform::ProgramCall;
using platform::ProgramEnd;
using platform::PseudoTerminalHandlers;
using platform::Terminal;

namespace {

class HostProgramStarter final : public ProgramStarter {
 public:
  ProgramEnd run_on_pseudo_terminal(const ProgramCall& call,
                                    const PseudoTerminalHandlers& handlers) override {
    return platform::run_on_pseudo_terminal(call, handlers);
  }
  ProgramEnd run_with_inherited_output(const ProgramCall& call,
                                       const std::function<int()>& stop_requested) override {
    return platform::run_with_inherited_output(call, stop_requested);
  }
  ProgramEnd run_captured(const ProgramCall& call, const std::function<void(std::string_view)>& output,
                          bool keep_errors) override {
    return platform::run_captured(call, output, keep_errors);
  }
};

class HostEnvironment final : public Environment {
 public:
  FileSystem& files() override { return dosfs::host_file_system(); }
  FileService& file_service() override { return platform::host_file_service(); }
  ProgramStarter& programs() override { return programs_; }
  const dosfs::Drives& drives() override { return dosfs::Drives::from_environment(); }
  // Found once: the helpers are installed beside the program, which does not move while it runs.
  std::filesystem::path helper_folder() override {
    if (helper_folder_.empty()) helper_folder_ = platform::helper_folder();
    return helper_folder_;
  }
  std::vector<std::string> variables() override { return platform::own_environment(); }

  Terminal* terminal() override {
    if (!terminal_asked_) {
      terminal_asked_ = true;
      if (platform::stdout_is_tty()) terminal_ = platform::open_terminal();
    }
    return terminal_.get();
  }
  bool stdin_is_terminal() override { return platform::stdin_is_tty(); }
  bool stdout_is_terminal() override { return stdout_tty_; }
  bool stdin_echoes_lines() override { return platform::stdin_tty_echoes_lines(); }
  bool write_stdout(std::string_view bytes) override {
    return platform::write_stdout_bytes(stdout_tty_ ? platform::terminal_glyphs(bytes) : std::string(bytes));
  }
  bool write_stderr(std::string_view bytes) override { return platform::write_stderr_bytes(bytes); }
  std::optional<unsigned char> read_stdin_byte() override { return platform::read_stdin_byte(); }

 private:
  HostProgramStarter programs_;
  std::filesystem::path helper_folder_;
  bool terminal_asked_ = false;
  bool stdout_tty_ = platform::stdout_is_tty();
  std::unique_ptr<Terminal> terminal_;
};

}  // namespace

Environment& host_environment() {
  static HostEnvironment environment;
  return environment;
}

}  // namespace console
