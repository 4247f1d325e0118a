// Binding, starting and abandoning pop-ups.
#include "runtime/resident/popup.h"

#include <array>

namespace tavik::runtime {

namespace {

// A critical error handler hands DOS its answer in AL. DOS 2 does not know Fail, so dos2Mode
// selects Ignore there.
constexpr uint8_t kCriticalFail = 3;
constexpr uint8_t kCriticalIgnore = 0;
// DOS 2 tells a PSP call made from inside a DOS call by this byte.
constexpr uint8_t kDos2PspMark = 0xFF;

constexpr uint8_t kVectorNmi = 0x02, kVectorCtrlBreak = 0x1B, kVectorCtrlC = 0x23,
                  kVectorCriticalError = 0x24, kVectorCoprocessor = 0x75;
// RunInDosContext saves and restores just these, by index. A vector it replaces has to be listed,
// or the interrupted program would not get its own handler back.
constexpr std::array<uint8_t, 5> kContextVectors = {kVectorNmi, kVectorCtrlBreak, kVectorCtrlC,
                                                    kVectorCriticalError, kVectorCoprocessor};

// Slots count from 1, as 0 in slotOfScan marks an unbound scan code. Passing 0 would index far
// outside the array.
PopupSlot& SlotOf(ResidentManager& manager, uint8_t number) {
  return manager.popupSlots[static_cast<std::size_t>(number - 1)];
}

// The routines the DOS context points its vectors at are placed once.
void PlaceContextRoutines(ResidentManager& manager, Machine& machine) {
  if (manager.ignoreRoutine.IsNil())
    manager.ignoreRoutine = machine.PlaceHandler([](Registers&) {});
  if (manager.criticalErrorRoutine.IsNil()) {
    manager.criticalErrorRoutine = machine.PlaceHandler([&manager](Registers& registers) {
      registers.SetAl(manager.dos2Mode ? kCriticalIgnore : kCriticalFail);
    });
  }
}

// DOS 2 may still be inside another call, as on an idle interrupt, and without the mark the PSP
// call would overwrite that call's stack. The byte must be 0 beforehand, since 0 is what it is
// left with.
void SetPsp(ResidentManager& manager, Machine& machine, uint16_t psp) {
  if (manager.dos2Mode) machine.WriteByte(manager.criticalErrorAddress, kDos2PspMark);
  machine.SetPsp(psp);
  if (manager.dos2Mode) machine.WriteByte(manager.criticalErrorAddress, 0);
}

uint16_t GetPsp(ResidentManager& manager, Machine& machine) {
  if (manager.dos2Mode) machine.WriteByte(manager.criticalErrorAddress, kDos2PspMark);
  uint16_t psp = machine.GetPsp();
  if (manager.dos2Mode) machine.WriteByte(manager.criticalErrorAddress, 0);
  return psp;
}

// Calls the routine with `resumePoint` as the place an abandoned pop-up goes on.
void CallRoutine(ResidentManager& manager, Machine& machine, const PopupSlot& slot,
                 Registers& registers) {
  // A new number for each call tells nested routines apart. It must not be 0, which PopupRunning
  // takes to mean that none runs.
  int resumePoint = ++manager.resumePoints;
  manager.abortContext = {slot.stackTop, resumePoint};
  try {
    machine.CallFar(slot.routine, registers);
  } catch (const AbandonedPopup& abandoned) {
    if (abandoned.resumePoint != resumePoint) throw;
  }
}

// The routine runs as the runtime: its Ctrl-Break state, its handlers for
// Ctrl-Break, Ctrl-C and critical errors, the NMI and coprocessor handlers
// it found at start, its DTA and its PSP; all of the interrupted program's
// come back afterwards, also when the routine is abandoned.
void RunInDosContext(ResidentManager& manager, Machine& machine, const PopupSlot& slot,
                     Registers& registers) {
  // Interrupts come on while vectors, DTA and PSP still change hands. The bit keeps a hook from
  // starting another pop-up in that half-switched state, and is cleared before the routine runs.
  manager.busyFlags |= busy::kSwitching;
  manager.inDosContext = true;
  machine.EnableInterrupts();
  bool checking = machine.CtrlBreakChecking();
  machine.SetCtrlBreakChecking(false);
  std::array<FarAddress, kContextVectors.size()> saved;
  for (std::size_t i = 0; i < kContextVectors.size(); ++i)
    saved[i] = machine.GetVector(kContextVectors[i]);
  PlaceContextRoutines(manager, machine);
  machine.SetVector(kVectorCtrlBreak, manager.ignoreRoutine);
  machine.SetVector(kVectorCtrlC, manager.ignoreRoutine);
  machine.SetVector(kVectorCriticalError, manager.criticalErrorRoutine);
  machine.SetVector(kVectorNmi, manager.startupVectors[kVectorNmi]);
  machine.SetVector(kVectorCoprocessor, manager.startupVectors[kVectorCoprocessor]);
  FarAddress dta = machine.GetDta();
  machine.SetDta(manager.ownDta);
  uint16_t psp = GetPsp(manager, machine);
  SetPsp(manager, machine, manager.ownPsp);
  manager.busyFlags = static_cast<uint16_t>(manager.busyFlags & ~busy::kSwitching);

  // CallRoutine also returns normally for a routine abandoned under its own number, which is why
  // the restoring below needs no second path.
  CallRoutine(manager, machine, slot, registers);

  manager.busyFlags |= busy::kSwitching;
  SetPsp(manager, machine, psp);
  machine.SetDta(dta);
  for (std::size_t i = 0; i < kContextVectors.size(); ++i)
    machine.SetVector(kContextVectors[i], saved[i]);
  machine.SetCtrlBreakChecking(checking);
  manager.inDosContext = false;
  manager.busyFlags = static_cast<uint16_t>(manager.busyFlags & ~busy::kSwitching);
}

}  // namespace

bool InstallPopup(ResidentManager& manager, uint16_t hotkey, FarAddress routine,
                  FarAddress stackTop, bool needsDos) {
  int scan = hotkey & 0xFF;
  // One scan code holds one binding whatever the shift state: with 0x0831 bound, 0x0431 is refused
  // as well.
  if (scan < 1 || scan > kMaxHotkeyScan ||
      manager.slotOfScan[static_cast<std::size_t>(scan)] != 0) {
    return false;
  }
  for (uint8_t number = 1; number <= kPopupSlots; ++number) {
    PopupSlot& slot = SlotOf(manager, number);
    // A nil routine marks a free slot, so binding a nil routine would leave the slot open to the
    // next caller.
    if (!slot.routine.IsNil()) continue;
    slot = {routine, stackTop, false, needsDos};
    manager.shiftOfScan[static_cast<std::size_t>(scan)] = static_cast<uint8_t>(hotkey >> 8);
    manager.slotOfScan[static_cast<std::size_t>(scan)] = number;
    return true;
  }
  return false;
}

void StartPopup(ResidentManager& manager, Machine& machine, Registers& registers,
                bool needsDosContext) {
  // Cleared before interrupts come on, so that a tick during the routine finds no request to serve
  // again.
  manager.popupCountdown = 0;
  uint8_t number = manager.pendingSlot;
  const PopupSlot& slot = SlotOf(manager, number);
  // At the outermost level resumePoint is 0 here, and putting it back makes PopupRunning false
  // again.
  AbortContext previous = manager.abortContext;
  machine.EnableInterrupts();
  machine.PopupStarting();
  if (needsDosContext) {
    RunInDosContext(manager, machine, slot, registers);
  } else {
    CallRoutine(manager, machine, slot, registers);
  }
  machine.PopupEnded();
  machine.DisableInterrupts();
  manager.abortContext = previous;
  // Released last: while the flag is set, a further press of the hotkey raises no request.
  SlotOf(manager, number).active = false;
}

bool PopupRunning(const ResidentManager& manager) { return manager.abortContext.resumePoint != 0; }

void AbandonPopup(ResidentManager& manager) {
  if (!PopupRunning(manager)) return;
  throw AbandonedPopup{manager.abortContext.resumePoint};
}

}  // namespace tavik::runtime
