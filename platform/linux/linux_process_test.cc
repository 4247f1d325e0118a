// The real end of a program: exit chain first, then the report line on
// standard error, and the exit code.
#include "platform/linux/linux_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tavik {
namespace {

void EndWith(bool fatal, int code) {
  RunUntilEnd([fatal, code]() -> int {
    LinuxProcess process;
    process.AddExitStepFirst([] {
      ssize_t ignored = write(2, "terminal restored\n", 18);
      (void)ignored;
    });
    if (fatal) process.RuntimeError(code, "SaveText");
    process.Exit(code);
  });
}

TEST(LinuxProcessDeathTest, EndsWithTheCodeAndTheReportAfterTheExitChain) {
  EXPECT_EXIT(
      EndWith(true, 39), ::testing::ExitedWithCode(39),
      "^terminal restored\nRuntime error 39 at SaveText \\(linux_process_test.cc:[0-9]+\\)\n$");
  EXPECT_EXIT(EndWith(false, 1), ::testing::ExitedWithCode(1), "^terminal restored\n$");
  EXPECT_EXIT(EndWith(false, 0), ::testing::ExitedWithCode(0), "^terminal restored\n$");
}

}  // namespace
}  // namespace tavik
