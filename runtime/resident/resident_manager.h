// The resident manager's state and its start and end: the probe of DOS and of
// SideKick, the hooks it installs, unloading the copy and its exit step.
// In menu mode nothing is bound to a hotkey and no request is ever pending, so
// the hooks only pass calls on.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "platform/process.h"

namespace tavik::runtime {

inline constexpr int kVectorSlots = 20;
inline constexpr int kPopupSlots = 8;
inline constexpr int kMaxHotkeyScan = 134;
inline constexpr int kMaxRawHotkeyScan = 83;
inline constexpr uint16_t kPopupPatience = 36;  // ticks
inline constexpr uint16_t kIdentifyCall = 0xF0F0;
inline constexpr uint16_t kIdentifyAnswer = 0x0F0F;
inline constexpr uint16_t kManagerVersion = 0x0400;

// Bits of `busyFlags`: the guarded service that is executing.
namespace busy {
inline constexpr uint16_t kPrintScreen = 0x0001;       // int 05h
inline constexpr uint16_t kTimer = 0x0002;             // int 08h, the chained old handler
inline constexpr uint16_t kKeyboard = 0x0004;          // int 09h, the chained old handler
inline constexpr uint16_t kVideo = 0x0008;             // int 10h
inline constexpr uint16_t kDisk = 0x0010;              // int 13h
inline constexpr uint16_t kSerial = 0x0020;            // int 14h
inline constexpr uint16_t kKeyboardServices = 0x0040;  // int 16h
inline constexpr uint16_t kPrinter = 0x0080;           // int 17h
inline constexpr uint16_t kDiskRead = 0x0100;          // int 25h
inline constexpr uint16_t kDiskWrite = 0x0200;         // int 26h
inline constexpr uint16_t kIdle = 0x0400;              // int 28h
inline constexpr uint16_t kSwitching = 0x0800;         // the DOS context is being switched
}  // namespace busy

// One entry of the vector registry.
struct VectorSlot {
  uint8_t vector = 0;
  FarAddress previous;   // what the vector held when it was hooked; the hook chains to it
  FarAddress installed;  // the manager's handler put in the vector
  bool inUse = false;
};

// A pop-up routine bound to a hotkey; a nil routine is a free slot.
struct PopupSlot {
  FarAddress routine;
  FarAddress stackTop;
  bool active = false;    // a request for it is pending or it is running
  bool needsDos = false;  // started only when DOS is free, inside the DOS context
};

// Where an abandoned pop-up goes on: the stack it runs on and the resume
// point, a number that names the frame of StartPopup or RunInDosContext
// that catches it; 0 when no pop-up routine runs.
struct AbortContext {
  FarAddress stack;
  int resumePoint = 0;
};

struct ResidentManager {
  // Slot n (1-20) of the registry is vectorSlots[n - 1], pop-up slot n (1-8) popupSlots[n - 1].
  std::array<VectorSlot, kVectorSlots> vectorSlots{};
  std::array<PopupSlot, kPopupSlots> popupSlots{};
  // By scan code 0-134: the pop-up slot bound to it (0 none) and the shift state it needs.
  std::array<uint8_t, kMaxHotkeyScan + 1> slotOfScan{};
  std::array<uint8_t, kMaxHotkeyScan + 1> shiftOfScan{};

  // Shared with the hooks; changed only with interrupts disabled.
  uint16_t busyFlags = 0;
  uint16_t popupCountdown = 0;  // 0 = no request pending; else ticks before it lapses
  uint8_t pendingSlot = 0;
  bool popupsEnabled = false;
  bool inDosContext = false;
  AbortContext abortContext;
  int resumePoints = 0;  // resume points handed out so far
  // The routines the DOS context points Ctrl-Break, Ctrl-C and critical errors at.
  FarAddress ignoreRoutine;
  FarAddress criticalErrorRoutine;

  // Found at start-up.
  bool enhancedKeyboard = false;
  uint16_t dosVersion = 0;  // major * 256 + minor
  FarAddress inDosAddress;
  FarAddress criticalErrorAddress;
  bool dos2Mode = false;
  FarAddress ownDta;
  uint16_t ownPsp = 0;
  // The vectors as found at start-up, by vector number (only those the manager saves).
  std::array<FarAddress, 256> startupVectors{};

  // The copy chain: where this copy's record lives in the machine's memory.
  FarAddress copyRecord;
  bool isRegistered = false;
  bool isResident = false;
  bool sideKickPresent = false;
  FarAddress freeListStart;
  bool initialised = false;
};

// Probes the machine and hooks the manager's vectors; runs once. Ends the
// program with exit code 1 and a line saying why when DOS is older than 2.00
// or a hook cannot be placed. Puts ManagerExitHandler at the head of the
// program's exit steps, with the registry's own step (unhook everything) after it.
// The manager and the machine must outlive the program's end, since those steps use them.
void InitResidentManager(ResidentManager& manager, Machine& machine, Process& process);

// Releases the copy when no program loaded after it has taken over one of its
// vectors: the hooks come out, the copy leaves the chain, the process's handles
// 0-19 are closed and its environment and program blocks are freed. False,
// with nothing changed, when unloading is unsafe.
bool TryUnload(ResidentManager& manager, Machine& machine);

// The first exit step of the program: the copy leaves the chain and stops
// taking requests before the other steps run.
void ManagerExitHandler(ResidentManager& manager, Machine& machine);

// Keeps the program in memory with its hooks: `paragraphs` from its PSP on
// and `exitCode`. False when refused: SideKick could not be patched, or the
// paragraphs are fewer than the program needs or more than its block holds.
// Does not return when the copy stays resident.
bool GoResident(ResidentManager& manager, Machine& machine, uint16_t paragraphs, uint8_t exitCode);
// Paragraphs from the PSP up to the one holding the top of the heap.
uint16_t ResidentParagraphs(Machine& machine);
void EnablePopups(ResidentManager& manager);
void DisablePopups(ResidentManager& manager);

// DOS's critical-error byte as it lies beside the InDOS byte in each version;
// nil below 2.00, which the manager does not support.
FarAddress CriticalErrorAddress(uint16_t dosVersion, FarAddress inDos);

}  // namespace tavik::runtime
