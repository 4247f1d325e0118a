// A clock for tests: time stands still until a delay or the test moves it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace tavik {

class FakeClock : public Clock {
 public:
  // Starts at Monday 14 March 1988, 13:45:00 unless told otherwise.
  FakeClock();
  explicit FakeClock(const DateTime& start);

  DateTime Now() override;
  void Delay(int milliseconds) override;

  void Advance(int64_t milliseconds) { elapsed_ += milliseconds; }
  // Moves the clock to a time of day today (or tomorrow, when it has passed).
  void AdvanceTo(int hour, int minute);
  int64_t ElapsedMilliseconds() const { return elapsed_; }
  // Every delay asked for, in order.
  const std::vector<int>& Delays() const { return delays_; }

 private:
  DateTime start_;
  int64_t elapsed_ = 0;
  std::vector<int> delays_;
};

}  // namespace tavik
