// Local time from the system clock; delays sleep through the terminal, so the
// screen is shown first and typed keys are not lost.
#include "platform/linux/linux_clock.h"

#include <sys/time.h>
#include <time.h>

#include <cmath>
#include <cstdlib>

namespace tavik {

double DelayScaleOf(const char* text) {
  // getenv gives null for a variable that is not set.
  if (text == nullptr || *text == '\0') return 1.0;
  char* end = nullptr;
  double scale = std::strtod(text, &end);
  // The whole text must be a number: "0.5x" stops at the x and gives 1. The range test is negated
  // so that NaN, which strtod accepts and which fails both comparisons, also gives 1.
  if (end == text || *end != '\0' || !(scale >= 0.0 && scale <= 1.0)) return 1.0;
  return scale;
}

LinuxClock::LinuxClock(Terminal& terminal)
    : LinuxClock(terminal, DelayScaleOf(std::getenv("TAVIK_DELAY_SCALE"))) {}

LinuxClock::LinuxClock(Terminal& terminal, double delayScale)
    : terminal_(terminal), delayScale_(delayScale) {}

DateTime LinuxClock::Now() {
  terminal_.PresentIfDue();
  struct timeval now {};
  gettimeofday(&now, nullptr);
  struct tm local {};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  DateTime time;
  // The tm structure counts years from 1900 and months from 0.
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.day = local.tm_mday;
  time.dayOfWeek = local.tm_wday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  // Whole hundredths, cut and not rounded: 345678 microseconds give 34, and 999999 give 99.
  time.hundredths = static_cast<int>(now.tv_usec / 10000);
  return time;
}

void LinuxClock::Delay(int milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  // Rounded to the nearest millisecond: at scale 0.01, 55 becomes 1 and 40 becomes 0.
  terminal_.Sleep(static_cast<int>(std::lround(milliseconds * delayScale_)));
}

}  // namespace tavik
