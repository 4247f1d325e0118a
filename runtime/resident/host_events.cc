// The resident manager at the events of help mode's host.
#include "runtime/resident/host_events.h"

namespace tavik::runtime {

namespace {
constexpr uint8_t kTimerVector = 0x08, kKeyboardServicesVector = 0x16, kIdleVector = 0x28;
constexpr uint16_t kKeyPoll = 0x0100;  // int 16h function 01h: is a key waiting?
}  // namespace

bool RequestPending(const ResidentManager& manager) { return manager.popupCountdown != 0; }

void TimerTick(Machine& machine) {
  Registers registers;
  registers.flags = kInterruptFlag;
  machine.Interrupt(kTimerVector, registers);
}

void OfferKeyWait(ResidentManager& manager, Machine& machine) {
  Registers poll;
  poll.ax = kKeyPoll;
  poll.flags = kInterruptFlag;
  machine.Interrupt(kKeyboardServicesVector, poll);
  if (!manager.initialised || !RequestPending(manager)) return;
  Registers idle;
  idle.flags = kInterruptFlag;
  machine.Interrupt(kIdleVector, idle);
}

void SetVideoBusy(ResidentManager& manager, bool busy) {
  if (busy) {
    manager.busyFlags |= busy::kVideo;
  } else {
    manager.busyFlags = static_cast<uint16_t>(manager.busyFlags & ~busy::kVideo);
  }
}

}  // namespace tavik::runtime
