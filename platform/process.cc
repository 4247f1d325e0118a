// The run-time error report.
#include "platform/process.h"

#include <cstdlib>
#include <string_view>

namespace tavik {

std::string RuntimeErrorReport(int code, const char* operation, const std::source_location& where) {
  std::string_view file = where.file_name();
  std::size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::string report = "Runtime error " + std::to_string(code) + " at " + operation + " (";
  report += file;
  report += ":" + std::to_string(where.line()) + ")";
  return report;
}

void Process::RuntimeError(int code, const char* operation, std::source_location where) {
  std::string report = RuntimeErrorReport(code, operation, where);
  {
    // A resident copy's exit step may go back to the program it interrupted
    // instead of ending (the exception leaves here); the program then runs
    // on with no error pending.
    struct Ending {
      Process& process;
      ~Ending() {
        process.endingWithError_ = false;
        process.errorReport_.clear();
      }
    } ending{*this};
    endingWithError_ = true;
    endingCode_ = code;
    errorReport_ = report;
    RunExitSteps();
  }
  End(code, report);
}

}  // namespace tavik
