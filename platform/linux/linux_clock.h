// The clock on Linux: local date and time, and delays that really wait
// (shortened by TAVIK_DELAY_SCALE, a number from 0 to 1, for end-to-end tests).
#pragma once

#include "platform/clock.h"
#include "platform/linux/terminal.h"

namespace tavik {

class LinuxClock : public Clock {
 public:
  // The delay scale comes from TAVIK_DELAY_SCALE (1 when unset or not a number from 0 to 1).
  explicit LinuxClock(Terminal& terminal);
  LinuxClock(Terminal& terminal, double delayScale);

  // Also sends a frame when one is due: the programs read the clock while they work.
  DateTime Now() override;
  // Shows the screen, then sleeps; keys typed meanwhile are kept.
  void Delay(int milliseconds) override;

  double DelayScale() const { return delayScale_; }

 private:
  Terminal& terminal_;
  double delayScale_;
};

// TAVIK_DELAY_SCALE read from a text: a number from 0 to 1; anything else gives 1.
double DelayScaleOf(const char* text);

}  // namespace tavik
