// A process for tests: ending the program throws ProgramEnded, which the test
// catches to look at the exit code and the report.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/process.h"

namespace tavik {

struct ProgramEnded : std::runtime_error {
  ProgramEnded(int exitCode, std::string errorReport)
      : std::runtime_error("program ended with " + std::to_string(exitCode) + " " + errorReport),
        code(exitCode),
        report(std::move(errorReport)) {}
  int code;
  std::string report;
};

class TestProcess : public Process {
 protected:
  [[noreturn]] void End(int code, const std::string& report) override { throw ProgramEnded(code, report); }
};

}  // namespace tavik
