// Date, time of day and waiting.
#pragma once

#include <cstdint>

namespace tavik {

struct DateTime {
  int year = 1988;
  int month = 1;
  int day = 1;
  int dayOfWeek = 5;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time.
  virtual DateTime Now() = 0;
  // Waits a number of milliseconds (what is on the screen is shown first).
  virtual void Delay(int milliseconds) = 0;
};

}  // namespace tavik
