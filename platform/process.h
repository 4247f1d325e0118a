// How a program ends: the exit chain, the exit code and the run-time error
// report. The end is the same in the programs and in the tests: the exit
// chain runs, then ProgramEnded is thrown and unwinds to the top, where the
// program's runner (or a test) catches it.
#pragma once

#include <cstdlib>
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavik {

// Thrown once the exit chain has run: the exit code and the report line to
// write after the terminal is restored (empty for none).
struct ProgramEnded : std::runtime_error {
  ProgramEnded(int exitCode, std::string errorReport)
      : std::runtime_error("program ended with " + std::to_string(exitCode) + " " + errorReport),
        code(exitCode),
        report(std::move(errorReport)) {}
  int code;
  std::string report;
};

class Process {
 public:
  // Puts a step at the head of the exit chain; every end of the program, normal
  // or fatal, runs the steps from the head on before it ends.
  void AddExitStepFirst(std::function<void()> step) {
    exitSteps_.insert(exitSteps_.begin(), std::move(step));
  }

  // The exit code the program is ending with, while the exit steps run.
  int EndingCode() const { return endingCode_; }
  // True while the exit steps run for a run-time error.
  bool EndingWithError() const { return endingWithError_; }
  // The report of that error, while the exit steps run for it.
  const std::string& ErrorReport() const { return errorReport_; }

  // Ends the program with the exit code.
  [[noreturn]] void Exit(int code) {
    endingCode_ = code;
    RunExitSteps();
    End(code, {});
  }
  // Ends the program with the exit code after a start-up refusal; `line` is
  // written as a line of its own once the terminal is restored.
  [[noreturn]] void ExitWithLine(int code, const std::string& line) {
    endingCode_ = code;
    RunExitSteps();
    End(code, line);
  }
  // Ends the program after an unexpected input/output error: the report
  // "Runtime error N at PLACE" is written once the terminal is restored and N,
  // the DOS error code, is the exit code.
  [[noreturn]] void RuntimeError(int code, const char* operation,
                                 std::source_location where = std::source_location::current());

 protected:
  void RunExitSteps() {
    while (!exitSteps_.empty()) {
      auto step = std::move(exitSteps_.front());
      exitSteps_.erase(exitSteps_.begin());
      step();
    }
  }
  // Leaves for the top of the program; `report` (empty or one line) is
  // written there, after the terminal is restored.
  [[noreturn]] static void End(int code, const std::string& report) {
    throw ProgramEnded(code, report);
  }

 private:
  std::vector<std::function<void()>> exitSteps_;
  int endingCode_ = 0;
  bool endingWithError_ = false;
  std::string errorReport_;
};

// "Runtime error 5 at LogUsage (usage_log.cc:42)".
std::string RuntimeErrorReport(int code, const char* operation, const std::source_location& where);

}  // namespace tavik
