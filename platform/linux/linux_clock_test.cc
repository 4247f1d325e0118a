/*
 * Checks how the delay scale is read from a text, and that the clock's date, hour and minute agree
 * with the C library's local time.
 */
#include "platform/linux/linux_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tavik {
namespace {

TEST(LinuxClock, DelayScaleSetting) {
  struct Case {
    const char* text;
    double scale;
  };
  const Case cases[] = {
      {nullptr, 1.0}, {"", 1.0},  {"0", 0.0},    {"0.01", 0.01}, {"1", 1.0},
      {"0.5", 0.5},   {"2", 1.0}, {"-0.1", 1.0}, {"fast", 1.0},  {"0.5x", 1.0},
  };
  for (const auto& c : cases) {
    // A null text cannot be streamed as a string, so it is shown as "(unset)".
    EXPECT_DOUBLE_EQ(DelayScaleOf(c.text), c.scale) << (c.text ? c.text : "(unset)");
  }
}

TEST(LinuxClock, NowIsTheLocalTime) {
  PcMemory memory;
  InitPcMemory(memory, false);
  Terminal terminal(memory, {});  // not started: nothing is drawn
  LinuxClock clock(terminal, 0.0);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime time = clock.Now();
  EXPECT_EQ(time.year, local.tm_year + 1900);
  EXPECT_EQ(time.month, local.tm_mon + 1);
  EXPECT_EQ(time.dayOfWeek, local.tm_wday);
  // Compared as minutes of the day, so 13:05 is 785. Seconds are left out because the two readings
  // are taken at slightly different moments.
  EXPECT_EQ(time.hour * 60 + time.minute, local.tm_hour * 60 + local.tm_min)
      << "unless the minute turned just now";
  clock.Delay(1000);  // scaled to nothing
}

}  // namespace
}  // namespace tavik
