// The resident manager's interrupt handlers.
#include "runtime/resident/hooks.h"

#include "runtime/resident/copy_chain.h"
#include "runtime/resident/popup.h"
#include "runtime/resident/vector_registry.h"

namespace tavik::runtime {

namespace {

constexpr int kSlotPrintScreen = 1, kSlotTimer = 2, kSlotKeyboard = 3, kSlotVideo = 4,
              kSlotDisk = 5, kSlotSerial = 6, kSlotKeyboardServices = 7, kSlotPrinter = 8,
              kSlotDiskRead = 9, kSlotDiskWrite = 10, kSlotIdle = 11;

FarAddress Previous(ResidentManager& manager, int slot) {
  return SlotNumbered(manager, slot).previous;
}

void CallStraight(ResidentManager& manager, Machine& machine, int slot, Registers& registers) {
  machine.CallHandler(Previous(manager, slot), registers);
}

void TimerHook(ResidentManager& manager, Machine& machine, Registers& registers) {
  if (manager.popupCountdown == 0) return CallStraight(manager, machine, kSlotTimer, registers);
  // A tick that arrives while the old timer handler still runs only counts down.
  if ((manager.busyFlags & busy::kTimer) == 0) {
    CallGuarded(manager, machine, kSlotTimer, busy::kTimer, registers);
    if (manager.popupCountdown == 0) return;  // taken meanwhile
    if ((manager.busyFlags & ~busy::kTimer) == 0) return TryPopup(manager, machine, registers);
  }
  machine.DisableInterrupts();
  if (--manager.popupCountdown == 0) {
    manager.popupSlots[static_cast<std::size_t>(manager.pendingSlot - 1)].active = false;
  }
}

constexpr uint16_t kShiftStateOffset = 0x17;  // the BIOS shift-state byte
constexpr uint8_t kShiftKeys = 0x0F;
constexpr uint16_t kKeyboardPort = 0x60;
constexpr uint16_t kKeyboardControl = 0x61;
constexpr uint8_t kKeyboardAcknowledge = 0x80;
constexpr uint16_t kInterruptController = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

void KeyboardHook(ResidentManager& manager, Machine& machine, Registers& registers) {
  auto passOn = [&] { CallGuarded(manager, machine, kSlotKeyboard, busy::kKeyboard, registers); };
  // The hotkey is looked for only when a shift key is down.
  uint8_t shift = machine.ReadByte({kBiosDataSegment, kShiftStateOffset}) & kShiftKeys;
  if (shift == 0) return passOn();
  // Make codes above 83 are never a hotkey; release codes (top bit set) are above it too.
  uint8_t make = machine.InPort(kKeyboardPort);
  if (make > kMaxRawHotkeyScan) return passOn();
  uint8_t slotNumber = manager.slotOfScan[make];
  if (slotNumber == 0 || shift != manager.shiftOfScan[make]) return passOn();
  machine.DisableInterrupts();
  PopupSlot& slot = manager.popupSlots[static_cast<std::size_t>(slotNumber - 1)];
  if (manager.popupsEnabled && !slot.active && manager.popupCountdown == 0) {
    slot.active = true;
    manager.pendingSlot = slotNumber;
    manager.popupCountdown = kPopupPatience;
  }
  // The hotkey is taken in every case, also when it raises nothing.
  uint8_t control = machine.InPort(kKeyboardControl);
  machine.OutPort(kKeyboardControl, control | kKeyboardAcknowledge);
  machine.OutPort(kKeyboardControl, control);
  machine.OutPort(kInterruptController, kEndOfInterrupt);
}

bool KeyWaiting(const Registers& registers) { return (registers.flags & kZeroFlag) == 0; }

void KeyboardServicesHook(ResidentManager& manager, Machine& machine, Registers& registers) {
  if (registers.ax == kIdentifyCall) {
    if (!manager.isRegistered)
      return CallStraight(manager, machine, kSlotKeyboardServices, registers);
    registers.ax = kIdentifyAnswer;
    registers.es = manager.copyRecord.segment;
    registers.di = manager.copyRecord.offset;
    machine.WriteFar(manager.copyRecord.Plus(kCopyNext), kNil);
    return;
  }
  if ((manager.busyFlags & busy::kKeyboardServices) != 0) {
    return CallStraight(manager, machine, kSlotKeyboardServices, registers);
  }
  uint8_t function = registers.ah();
  bool waits = function == 0x00 || (function == 0x10 && manager.enhancedKeyboard);
  if (waits) {
    // Waiting for a key becomes polling, so the wait gives a pending request its chance.
    Registers poll;
    do {
      poll = registers;
      poll.SetAh(function == 0x00 ? 0x01 : 0x11);
      CallGuarded(manager, machine, kSlotKeyboardServices, busy::kKeyboardServices, poll);
      if (manager.busyFlags == 0) TryPopup(manager, machine, registers);
    } while (!KeyWaiting(poll));
  }
  CallGuarded(manager, machine, kSlotKeyboardServices, busy::kKeyboardServices, registers);
  if (manager.busyFlags == 0) TryPopup(manager, machine, registers);
}

void IdleHook(ResidentManager& manager, Machine& machine, Registers& registers) {
  machine.DisableInterrupts();
  bool passStraight = manager.popupCountdown == 0 || (manager.busyFlags & busy::kIdle) != 0 ||
                      machine.ReadByte(manager.inDosAddress) >= 2;
  if (passStraight) return CallStraight(manager, machine, kSlotIdle, registers);
  CallGuarded(manager, machine, kSlotIdle, busy::kIdle, registers);
  // DOS waits for input: a request still pending starts at once, without the
  // tests of TryPopup.
  if (manager.popupCountdown == 0) return;
  const PopupSlot& slot = manager.popupSlots[static_cast<std::size_t>(manager.pendingSlot - 1)];
  StartPopup(manager, machine, registers, slot.needsDos && !manager.inDosContext);
}

struct Hook {
  int slot;
  uint8_t vector;
  uint16_t guardBit;  // 0: one of the hooks above
  void (*handler)(ResidentManager&, Machine&, Registers&);
};

constexpr Hook kHooks[] = {
    {kSlotPrintScreen, 0x05, busy::kPrintScreen, nullptr},
    {kSlotTimer, 0x08, 0, TimerHook},
    {kSlotKeyboard, 0x09, 0, KeyboardHook},
    {kSlotDisk, 0x13, busy::kDisk, nullptr},
    {kSlotKeyboardServices, 0x16, 0, KeyboardServicesHook},
    {kSlotDiskRead, 0x25, busy::kDiskRead, nullptr},
    {kSlotDiskWrite, 0x26, busy::kDiskWrite, nullptr},
    {kSlotIdle, 0x28, 0, IdleHook},
};

// Guarded only on a DOS that reports a major version of 64 or more.
constexpr Hook kLateGuards[] = {
    {kSlotVideo, 0x10, busy::kVideo, nullptr},
    {kSlotSerial, 0x14, busy::kSerial, nullptr},
    {kSlotPrinter, 0x17, busy::kPrinter, nullptr},
};

bool Install(ResidentManager& manager, Machine& machine, const Hook& hook) {
  InterruptHandler handler;
  if (hook.handler != nullptr) {
    handler = [&manager, &machine, run = hook.handler](Registers& registers) {
      run(manager, machine, registers);
    };
  } else {
    // Absolute disk reads and writes leave the caller's flags on its stack;
    // here the flags come back in the registers as the old handler left them.
    handler = [&manager, &machine, slot = hook.slot, bit = hook.guardBit](Registers& registers) {
      CallGuarded(manager, machine, slot, bit, registers);
    };
  }
  return HookVector(manager, machine, hook.vector, hook.slot,
                    machine.PlaceHandler(std::move(handler)));
}

}  // namespace

void CallGuarded(ResidentManager& manager, Machine& machine, int slot, uint16_t busyBit,
                 Registers& registers) {
  machine.DisableInterrupts();
  if ((manager.busyFlags & busyBit) != 0) return CallStraight(manager, machine, slot, registers);
  manager.busyFlags |= busyBit;
  CallStraight(manager, machine, slot, registers);
  machine.DisableInterrupts();
  manager.busyFlags = static_cast<uint16_t>(manager.busyFlags & ~busyBit);
}

void TryPopup(ResidentManager& manager, Machine& machine, Registers& registers) {
  if (manager.popupCountdown == 0) return;
  if (manager.busyFlags != 0) return;
  const PopupSlot& slot = manager.popupSlots[static_cast<std::size_t>(manager.pendingSlot - 1)];
  bool needsContext = slot.needsDos && !manager.inDosContext;
  // A routine that calls DOS waits while DOS is inside a call or a critical
  // error; the countdown does not fall meanwhile.
  if (slot.needsDos && (machine.ReadByte(manager.inDosAddress) != 0 ||
                        machine.ReadByte(manager.criticalErrorAddress) != 0)) {
    return;
  }
  StartPopup(manager, machine, registers, needsContext);
}

bool InstallHooks(ResidentManager& manager, Machine& machine) {
  for (const Hook& hook : kHooks) {
    if (!Install(manager, machine, hook)) return false;
  }
  if (manager.dosVersion >= 0x4000) {
    for (const Hook& hook : kLateGuards) {
      if (!Install(manager, machine, hook)) return false;
    }
  }
  return true;
}

}  // namespace tavik::runtime
