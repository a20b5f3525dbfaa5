// An environment of fakes: files in memory, the fake terminal, the fake program starter,
// standard streams held in strings, and drives, a helper folder and variables that the test sets.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/host_environment.h"
#include "dosfs/host_file_system.h"
#include "testing/fake_program_starter.h"
#include "testing/fake_terminal.h"
#include "testing/memory_file_service.h"

namespace test_support {

class FakeEnvironment final : public console::Environment {
 public:
  MemoryFileService host_files;
  platform::FileService* file_service_in_use = &host_files;  // or the host's, over real drives
  FakeProgramStarter starter;
  FakeTerminal fake_terminal;
  bool on_terminal = false;  // standard input and output are the fake terminal
  // No drive at all unless the test maps some.
  dosfs::Drives drive_map{dosfs::Drives::Environment{{"QUILLDOCK_DRIVE_C", ""}, {"QUILLDOCK_DRIVE_Z", ""}}};
  // The DOS file services over those drives: none unless a test maps some (testing/memory_drives.h
  // puts them in memory).
  std::unique_ptr<platform::FileSystem> dos_files = dosfs::make_host_file_system(drive_map);
  platform::FileSystem* file_system = dos_files.get();
  std::filesystem::path helpers = "/quilldock-test/libexec";
  std::vector<std::string> variable_entries;
  std::string out;  // what went to standard output
  std::string err;
  std::string in;  // what standard input holds
  std::size_t next_in = 0;

  platform::FileSystem& files() override { return *file_system; }
  platform::FileService& file_service() override { return *file_service_in_use; }
  console::ProgramStarter& programs() override { return starter; }
  const dosfs::Drives& drives() override { return drive_map; }
  std::filesystem::path helper_folder() override { return helpers; }
  std::vector<std::string> variables() override { return variable_entries; }
  platform::Terminal* terminal() override { return on_terminal ? &fake_terminal : nullptr; }
  bool stdin_is_terminal() override { return on_terminal; }
  bool stdout_is_terminal() override { return on_terminal; }
  bool stdin_echoes_lines() override { return false; }
  bool write_stdout(std::string_view bytes) override {
    out += bytes;
    return true;
  }
  bool write_stderr(std::string_view bytes) override {
    err += bytes;
    return true;
  }
  std::optional<unsigned char> read_stdin_byte() override {
    if (next_in >= in.size()) return std::nullopt;
    return static_cast<unsigned char>(in[next_in++]);
  }
};

}  // namespace test_support
