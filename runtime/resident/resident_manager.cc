// Start-up of the resident manager, unloading the copy and its exit step.
#include "runtime/resident/resident_manager.h"

#include "runtime/resident/copy_chain.h"
#include "runtime/resident/hooks.h"
#include "runtime/resident/popup.h"
#include "runtime/resident/vector_registry.h"

namespace tavik::runtime {

namespace {

constexpr uint8_t kSideKickMarker[] = {'S', 'K', 'B', 'I'};
constexpr uint8_t kSideKickPattern[] = {0x1F, 0x8C, 0xCB, 0x3B, 0xC3};
constexpr uint8_t kJumpIfEqual = 0x74;
constexpr uint8_t kJumpShort = 0xEB;
constexpr int kSideKickScan = 101;

bool BytesAt(Machine& machine, FarAddress at, const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    if (machine.ReadByte(at.Plus(i)) != bytes[i]) return false;
  }
  return true;
}

// SideKick marks its timer handler with "SKBI" just before it. Its handler
// skips the chained timer on a test that the patch turns into a plain jump;
// a SideKick that cannot be patched keeps the copy from going resident.
void ProbeSideKick(ResidentManager& manager, Machine& machine) {
  FarAddress handler = machine.GetVector(0x08);
  manager.sideKickPresent = BytesAt(machine, handler.Plus(-4), kSideKickMarker, 4);
  if (!manager.sideKickPresent) return;
  int position = 0;
  for (int step = 0; step < kSideKickScan; ++step, ++position) {
    if (!BytesAt(machine, handler.Plus(position), kSideKickPattern, 5)) continue;
    position += 5;
    FarAddress jump = handler.Plus(position);
    uint8_t code = machine.ReadByte(jump);
    if (code == kJumpIfEqual || code == kJumpShort) {
      bool enabled = machine.InterruptsEnabled();
      machine.DisableInterrupts();
      machine.WriteByte(jump, kJumpShort);
      if (enabled) machine.EnableInterrupts();
      manager.sideKickPresent = false;
    }
  }
}

// Stores the key word 0xFFFF and asks for it back with the enhanced call; a
// BIOS that answers it has the enhanced functions 10h and 11h.
void ProbeEnhancedKeyboard(ResidentManager& manager, Machine& machine) {
  Registers call;
  call.SetAh(0x05);
  call.cx = 0xFFFF;
  machine.Interrupt(0x16, call);
  call = {};
  call.SetAh(0x11);
  machine.Interrupt(0x16, call);
  if (call.ax != 0xFFFF) return;
  call = {};
  call.SetAh(0x10);
  machine.Interrupt(0x16, call);
  manager.enhancedKeyboard = true;
}

constexpr uint8_t kSavedVectors[] = {0x02, 0x05, 0x08, 0x09, 0x10, 0x13, 0x14,
                                     0x16, 0x17, 0x25, 0x26, 0x28, 0x75};

}  // namespace

FarAddress CriticalErrorAddress(uint16_t dosVersion, FarAddress inDos) {
  int major = dosVersion >> 8;
  int minor = dosVersion & 0xFF;
  if (major < 2) return kNil;
  if (major == 2) return inDos.Plus(1);
  if (major == 3 && minor == 0) {
    if (inDos.offset == 0x019C) return {inDos.segment, 0x019B};
    return {inDos.segment, static_cast<uint16_t>(inDos.offset - 0x01AA)};
  }
  if (major == 3 && minor >= 10) return inDos.Plus(-1);
  return inDos;
}

void InitResidentManager(ResidentManager& manager, Machine& machine, Process& process) {
  if (manager.initialised) return;
  StartVectorRegistry(manager, machine, process);
  if (manager.copyRecord.IsNil()) manager.copyRecord = machine.ReserveData(kCopyRecordBytes);
  for (int i = 0; i < kCopyRecordBytes; ++i) machine.WriteByte(manager.copyRecord.Plus(i), 0);
  manager.isRegistered = false;
  // The program keeps no heap of DOS blocks of its own on this machine, so
  // there is no free list to move when it stays resident.
  manager.freeListStart = kNil;

  ProbeSideKick(manager, machine);

  manager.popupSlots = {};
  manager.slotOfScan = {};
  manager.shiftOfScan = {};
  manager.popupCountdown = 0;
  manager.pendingSlot = 0;

  manager.inDosContext = false;
  manager.ownDta = machine.GetDta();
  manager.ownPsp = machine.GetPsp();
  ProbeEnhancedKeyboard(manager, machine);
  for (uint8_t vector : kSavedVectors) manager.startupVectors[vector] = machine.GetVector(vector);
  manager.dosVersion = machine.DosVersion();
  manager.inDosAddress = machine.InDosAddress();
  manager.criticalErrorAddress = CriticalErrorAddress(manager.dosVersion, manager.inDosAddress);
  manager.dos2Mode = (manager.dosVersion >> 8) == 2;
  if (manager.dosVersion < 0x0200) process.ExitWithLine(1, "Unsupported version of DOS");

  if (!InstallHooks(manager, machine)) process.ExitWithLine(1, "Unable to install TSR manager");

  manager.initialised = true;
  process.AddExitStepFirst([&manager, &machine] { ManagerExitHandler(manager, machine); });
}

void EnablePopups(ResidentManager& manager) { manager.popupsEnabled = true; }
void DisablePopups(ResidentManager& manager) { manager.popupsEnabled = false; }

namespace {

// A later program that hooked one of the manager's vectors still chains to
// the manager's handler, which must then stay. A vector hooked twice is
// judged by its newest hook, the one in the higher slot.
bool SafeToUnload(ResidentManager& manager, Machine& machine) {
  std::array<bool, 256> judged{};
  for (int slot = kVectorSlots; slot >= 1; --slot) {
    const VectorSlot& entry = SlotNumbered(manager, slot);
    if (!entry.inUse) continue;
    if (!judged[entry.vector] && machine.GetVector(entry.vector) != entry.installed) return false;
    judged[entry.vector] = true;
  }
  return true;
}

}  // namespace

bool TryUnload(ResidentManager& manager, Machine& machine) {
  // Released already: its blocks may belong to someone else by now, so they
  // are not freed a second time.
  if (!manager.initialised) return true;
  if (!SafeToUnload(manager, machine)) return false;
  DisablePopups(manager);
  manager.initialised = false;
  UnhookAllVectors(manager, machine);
  UnregisterCopy(manager, machine);
  for (uint16_t handle = 0; handle < 20; ++handle) machine.CloseHandle(handle);
  uint16_t psp = machine.GetPsp();
  machine.FreeMemory(machine.ReadWord({psp, kPspEnvironment}));
  machine.FreeMemory(psp);
  return true;
}

void ManagerExitHandler(ResidentManager& manager, Machine& machine) {
  UnregisterCopy(manager, machine);
  DisablePopups(manager);
  // A resident copy that ends inside its pop-up (Alt-X, or a fatal error)
  // leaves memory and goes back to the interrupted program; a copy that never
  // went resident ends through the remaining exit steps, where the registry
  // unhooks whatever is still hooked.
  if (manager.isResident && TryUnload(manager, machine) && PopupRunning(manager)) {
    AbandonPopup(manager);
  }
}

uint16_t ResidentParagraphs(Machine& machine) {
  return static_cast<uint16_t>(machine.TopOfHeap() - machine.GetPsp() + 1);
}

bool GoResident(ResidentManager& manager, Machine& machine, uint16_t paragraphs, uint8_t exitCode) {
  if (manager.sideKickPresent) return false;
  uint16_t psp = machine.GetPsp();
  int blockParagraphs = machine.ReadWord({psp, kPspTopOfMemory}) - psp;
  if (paragraphs < ResidentParagraphs(machine) || paragraphs > blockParagraphs) return false;
  // The program keeps no free list of heap blocks in DOS memory (see
  // freeListStart), and the C++ run-time replaces none of the vectors 00h,
  // 02h, 23h, 24h and 75h, so there is nothing to move or put back here.
  manager.isResident = true;
  machine.KeepProcess(paragraphs, exitCode);
  manager.isResident = false;
  return false;
}

}  // namespace tavik::runtime
