// The resident manager's interrupt handlers: guards that mark a BIOS or disk
// service busy while it runs, and the timer, keyboard, keyboard-services and
// idle hooks where a pending pop-up request gets its chance. With no pop-up
// bound (menu mode) every hook only passes the call on.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {

// Places the handlers and hooks them into the registry: slot 1 int 05h,
// 2 08h, 3 09h, 5 13h, 7 16h, 9 25h, 10 26h, 11 28h (and the guards of 10h,
// 14h and 17h in slots 4, 6 and 8 when `dosVersion` is at least 0x4000).
// False when a slot could not be taken.
bool InstallHooks(ResidentManager& manager, Machine& machine);

// Runs the handler a registry slot replaced with `busyBit` set around it, or
// straight on when the bit is set already (a nested call).
void CallGuarded(ResidentManager& manager, Machine& machine, int slot, uint16_t busyBit,
                 Registers& registers);

// The chance a hook gives a pending request: with no guarded service busy
// (and, for a routine that calls DOS, DOS free) the pop-up starts over the
// code whose `registers` the hook was called with.
void TryPopup(ResidentManager& manager, Machine& machine, Registers& registers);

}  // namespace tavik::runtime
