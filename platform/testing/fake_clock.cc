// A clock for tests.
#include "platform/testing/fake_clock.h"

#include <chrono>

namespace tavik {

namespace {
// Derives the time from a fixed start plus a count of elapsed milliseconds, so repeated reads
// agree until Delay, Advance or AdvanceTo changes the count. Now rebuilds date and time from both
// on each call, and AdvanceTo uses it to measure how far ahead its target lies.
DateTime DefaultStart() {
  DateTime start;
  start.year = 1988;
  start.month = 3;
  start.day = 14;
  start.dayOfWeek = 1;
  start.hour = 13;
  start.minute = 45;
  return start;
}
}  // namespace

FakeClock::FakeClock() : start_(DefaultStart()) {}
FakeClock::FakeClock(const DateTime& start) : start_(start) {}

DateTime FakeClock::Now() {
  using namespace std::chrono;
  sys_days startDay = year_month_day{year{start_.year}, month{static_cast<unsigned>(start_.month)},
                                     day{static_cast<unsigned>(start_.day)}};
  int64_t startMs =
      ((static_cast<int64_t>(start_.hour) * 60 + start_.minute) * 60 + start_.second) * 1000 +
      start_.hundredths * 10;
  int64_t total = startMs + elapsed_;
  // Whole days carry the date forward: 120,000 ms after a start at 23:59:00 on 31 March, total is
  // 86,460,000, so days is 1 and inDay 60,000, which is 00:01 on 1 April.
  int64_t days = total / 86'400'000;
  int64_t inDay = total % 86'400'000;
  sys_days today = startDay + std::chrono::days{days};
  year_month_day date{today};
  DateTime now;
  now.year = static_cast<int>(date.year());
  now.month = static_cast<int>(static_cast<unsigned>(date.month()));
  now.day = static_cast<int>(static_cast<unsigned>(date.day()));
  now.dayOfWeek = static_cast<int>(weekday{today}.c_encoding());
  now.hour = static_cast<int>(inDay / 3'600'000);
  now.minute = static_cast<int>(inDay / 60'000 % 60);
  now.second = static_cast<int>(inDay / 1000 % 60);
  now.hundredths = static_cast<int>(inDay / 10 % 100);
  return now;
}

void FakeClock::Delay(int milliseconds) {
  delays_.push_back(milliseconds);
  // Zero and negative delays are recorded but leave the time alone.
  if (milliseconds > 0) elapsed_ += milliseconds;
}

void FakeClock::AdvanceTo(int hour, int minute) {
  DateTime now = Now();
  int64_t nowMs = ((static_cast<int64_t>(now.hour) * 60 + now.minute) * 60 + now.second) * 1000 +
                  now.hundredths * 10;
  int64_t targetMs = (static_cast<int64_t>(hour) * 60 + minute) * 60'000;
  // The current time counts as passed, so 13:45 asked for at 13:45:00 moves a full day.
  if (targetMs <= nowMs) targetMs += 86'400'000;
  elapsed_ += targetMs - nowMs;
}

}  // namespace tavik
