// What the resident manager does at the events of help mode's host, a
// machine with no DOS of its own: a timer tick; a hotkey taken while the
// hosted program waits for a key, which is where a DOS program polls the
// keyboard (int 16h, function 01h) and DOS, waiting for console input, calls
// its idle interrupt (int 28h); and the terminal in the middle of a
// sequence, which is the video service busy. Knows nothing of terminals or
// of processes.
#pragma once

#include "platform/machine.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {

// A pop-up request waits: the timer ticks only then.
bool RequestPending(const ResidentManager& manager);
// One timer tick (int 08h).
void TimerTick(Machine& machine);
// The hotkey was taken while the hosted program waits for a key, its output
// all written: the keyboard poll gives the request its chance first, then
// DOS's idle call while it is still pending.
void OfferKeyWait(ResidentManager& manager, Machine& machine);
// The terminal is (or is no longer) in the middle of a sequence the program
// wrote: a pop-up waits, as for a video call under way.
void SetVideoBusy(ResidentManager& manager, bool busy);

}  // namespace tavik::runtime
