// Pop-ups: binding a routine to a hotkey, starting it over the interrupted
// program with the runtime's own DOS context around it, and abandoning it
// when the program ends inside it.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {

// Binds `routine` to the hotkey word (high byte the shift state, low byte the
// scan code), to run on `stackTop`; `needsDos`: only when DOS is free, inside
// the runtime's DOS context. False when the scan code is outside 1-134, is
// bound already, or all eight slots are taken.
bool InstallPopup(ResidentManager& manager, uint16_t hotkey, FarAddress routine,
                  FarAddress stackTop, bool needsDos);

// Serves the pending request over the code whose `registers` a hook was
// called with: the routine runs with interrupts enabled and may change them;
// the screen passes to it and back (Machine::PopupStarting and PopupEnded).
void StartPopup(ResidentManager& manager, Machine& machine, Registers& registers,
                bool needsDosContext);

// True while a pop-up routine runs.
bool PopupRunning(const ResidentManager& manager);

// Leaves the running pop-up routine for good: its frames are dropped, and the
// pop-up ends as after a normal return (context, screen and registers back).
// Does nothing when no routine runs.
void AbandonPopup(ResidentManager& manager);

// What AbandonPopup throws; StartPopup and RunInDosContext catch their own.
struct AbandonedPopup {
  int resumePoint;
};

}  // namespace tavik::runtime
