// The exit chain and the run-time error report.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_process.h"

namespace tavik {
namespace {

// The first test checks the report's text alone; the second ends a process both ways, catches the
// ProgramEnded that carries code and report out, and compares the order in which the steps ran.
TEST(RuntimeErrorReport, NamesTheCodeTheOperationAndTheSourceLine) {
  std::source_location here = std::source_location::current();
  EXPECT_EQ(RuntimeErrorReport(39, "SaveText", here),
            "Runtime error 39 at SaveText (process_test.cc:" + std::to_string(here.line()) + ")");
}

TEST(Process, EveryEndRunsTheExitChainFromItsHead) {
  struct Case {
    bool fatal;
    int code;
    std::string report;
  } cases[] = {{false, 0, ""}, {true, 5, "Runtime error 5 at WriteLog (process_test.cc:"}};
  for (const Case& c : cases) {
    TestProcess process;
    std::string steps;
    process.AddExitStepFirst([&] { steps += "last "; });
    process.AddExitStepFirst([&] { steps += "first "; });
    try {
      if (c.fatal)
        process.RuntimeError(c.code, "WriteLog");
      else
        process.Exit(c.code);
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.code, c.code);
      // The report goes on with the line number of the call, so only its start is compared; an
      // empty start matches any report, hence the check for emptiness that follows.
      EXPECT_EQ(ended.report.substr(0, c.report.size()), c.report);
      EXPECT_EQ(ended.report.empty(), c.report.empty());
    }
    EXPECT_EQ(steps, "first last ");
  }
}

}  // namespace
}  // namespace tavik
