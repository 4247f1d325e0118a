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
  endingWithError_ = true;
  RunExitSteps();
  End(code, report);
  std::abort();  // End never returns
}

}  // namespace tavik
