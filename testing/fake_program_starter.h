// A program starter for tests: it records every call and plays a prepared run back (its output,
// its status), and hands the operator's keys it is given to the test, so that the console's
// commands are tested without starting a process.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host_environment.h"
#include "platform/command_report.h"
#include "platform/host_io.h"

namespace test_support {

class FakeProgramStarter final : public console::ProgramStarter {
 public:
  enum class Way { pseudo_terminal, inherited_output, captured };
  struct Call {
    Way way;
    platform::ProgramCall call;
  };

  // What every run plays back: these chunks of output, then this end.
  std::vector<std::string> output;
  platform::ProgramEnd end;

  // What a run reports on its report channel (command_report.h), from its call; our interpreter
  // ends its records with "end", one not ours writes none. The test may make the command's
  // changes of the files here too.
  std::function<std::vector<platform::ReportRecord>(const platform::ProgramCall&)> report;

  std::vector<Call> calls;
  // What the program got: the key bytes of a pseudo-terminal run, the output of an inherited run.
  std::string keys_received;
  std::string inherited_output;

  // The chunks go to the handler; then the keys are asked for until none come, the input ends,
  // or a stop arrives (the program is ended then and the stop given back).
  platform::ProgramEnd run_on_pseudo_terminal(const platform::ProgramCall& call,
                                              const platform::PseudoTerminalHandlers& handlers) override {
    calls.push_back({Way::pseudo_terminal, call});
    play_report(call);
    if (!end.started.ok()) return end;
    for (const std::string& chunk : output) handlers.output(chunk);
    platform::ProgramEnd ended = end;
    for (;;) {
      if (int stop = handlers.stop_requested()) return stopped(stop);
      platform::ChildKeys keys = handlers.keys(0);
      if (keys.stop_signal != 0) return stopped(keys.stop_signal);
      keys_received += keys.bytes;
      if (keys.bytes.empty() || keys.input_ended) break;
    }
    return ended;
  }
  platform::ProgramEnd run_with_inherited_output(const platform::ProgramCall& call,
                                                 const std::function<int()>& stop_requested) override {
    calls.push_back({Way::inherited_output, call});
    play_report(call);
    if (!end.started.ok()) return end;
    for (const std::string& chunk : output) inherited_output += chunk;
    if (int stop = stop_requested ? stop_requested() : 0) return stopped(stop);
    return end;
  }
  platform::ProgramEnd run_captured(const platform::ProgramCall& call,
                                    const std::function<void(std::string_view)>& handler, bool) override {
    calls.push_back({Way::captured, call});
    play_report(call);
    if (!end.started.ok()) return end;
    for (const std::string& chunk : output) handler(chunk);
    return end;
  }

 private:
  void play_report(const platform::ProgramCall& call) {
    if (!report || !end.started.ok()) return;
    std::string bytes;
    for (const platform::ReportRecord& record : report(call)) bytes += platform::encoded_record(record);
    if (call.report_channel >= 0) platform::write_all(call.report_channel, bytes);
  }

  platform::ProgramEnd stopped(int signal) const {
    platform::ProgramEnd ended = end;
    ended.stop_signal = signal;
    ended.status = 128 + signal;
    return ended;
  }
};

}  // namespace test_support
