// The resident manager on a simulated PC: the start-up probe, the hooks and
// their pass-through, unloading and the exit steps.
#include "runtime/resident/resident_manager.h"

#include <gtest/gtest.h>

#include "platform/testing/simulated_pc.h"
#include "platform/testing/test_process.h"
#include "runtime/resident/copy_chain.h"
#include "runtime/resident/vector_registry.h"

namespace tavik::runtime {
namespace {

// Runs the resident manager on simulated PCs and reads back its state, the interrupt vectors,
// memory and the calls that reached the BIOS. Tests that need special DOS, keyboard or SideKick
// settings build their own machine, and the rest use the fixture's. Program ends show up as a
// ProgramEnded exception, which lets a test go on and inspect what the exit steps left behind. An
// unhooked vector holds MachineModel::BiosRoutine of its number, so comparing against that proves
// a hook is gone.
MachineSettings Dos(uint16_t version, FarAddress inDos = {0x0070, 0x0321}) {
  MachineSettings settings;
  settings.dosVersion = version;
  settings.inDosAddress = inDos;
  return settings;
}

struct ManagerTest : ::testing::Test {
  SimulatedPc pc;
  TestProcess process;
  ResidentManager manager;

  void Init() { InitResidentManager(manager, pc, process); }
};

// Versions are major * 256 + minor in binary, so 3.10 is 0x030A and 3.30 is 0x031E. The cases sit
// on both sides of each change of rule: 3.00 at 0x019C gives the byte before it, 0x019B, while
// 3.00 at another place gives the fixed offset 0x0126.
TEST(CriticalErrorAddressTest, ByDosVersion) {
  struct Case {
    uint16_t version;
    FarAddress inDos;
    FarAddress expected;
  } cases[] = {
      {0x0114, {0x0070, 0x0321}, kNil},              // 1.20: not supported
      {0x0200, {0x0070, 0x0321}, {0x0070, 0x0322}},  // 2.00: just after
      {0x020B, {0x0070, 0x0321}, {0x0070, 0x0322}},  // 2.11
      {0x0300, {0x0070, 0x019C}, {0x0070, 0x019B}},  // 3.00, the usual place
      {0x0300, {0x0070, 0x02D0}, {0x0070, 0x0126}},  // 3.00 elsewhere
      {0x0301, {0x0070, 0x0321}, {0x0070, 0x0321}},  // 3.01-3.09: the same byte
      {0x030A, {0x0070, 0x0321}, {0x0070, 0x0320}},  // 3.10: just before
      {0x031E, {0x0070, 0x0321}, {0x0070, 0x0320}},  // 3.30
      {0x0400, {0x0070, 0x0321}, {0x0070, 0x0321}},  // 4.00 and later: the same byte
      {0x0500, {0x0070, 0x0321}, {0x0070, 0x0321}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CriticalErrorAddress(c.version, c.inDos), c.expected) << std::hex << c.version;
  }
}

// All cases put the InDOS byte at offset 0x019C. For 2.11 the critical-error byte is one above it,
// 0x019D; for 3.00 and 3.30 it is one below, 0x019B.
TEST(InitResidentManagerTest, ProbesDosVersionAndItsBytes) {
  struct Case {
    uint16_t version;
    bool dos2Mode;
    FarAddress criticalError;
  } cases[] = {
      {0x020B, true, {0x0070, 0x019D}},
      {0x0300, false, {0x0070, 0x019B}},
      {0x031E, false, {0x0070, 0x019B}},
  };
  for (const Case& c : cases) {
    SimulatedPc pc(Dos(c.version, {0x0070, 0x019C}));
    TestProcess process;
    // Each version needs a new manager, because start-up runs only once for a given one.
    ResidentManager manager;
    InitResidentManager(manager, pc, process);
    EXPECT_EQ(manager.dosVersion, c.version);
    EXPECT_EQ(manager.inDosAddress, (FarAddress{0x0070, 0x019C}));
    EXPECT_EQ(manager.dos2Mode, c.dos2Mode) << std::hex << c.version;
    EXPECT_EQ(manager.criticalErrorAddress, c.criticalError) << std::hex << c.version;
  }
}

TEST(InitResidentManagerTest, DosBelowTwoEndsTheProgramAndLeavesNothingHooked) {
  SimulatedPc pc(Dos(0x0114));
  TestProcess process;
  ResidentManager manager;
  try {
    InitResidentManager(manager, pc, process);
    // FAIL leaves the test at once, so the vectors are checked only after the program has really
    // ended.
    FAIL() << "the program went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.report, "Unsupported version of DOS");
  }
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int vector = 0; vector < 256; ++vector) {
    uint8_t number = static_cast<uint8_t>(vector);
    EXPECT_EQ(pc.GetVector(number), MachineModel::BiosRoutine(number)) << vector;
  }
}

TEST_F(ManagerTest, HooksTheirSlotsAndRemembersWhatTheyReplaced) {
  FarAddress later = pc.HookLikeLaterProgram(0x13);  // a disk cache loaded before the runtime
  Init();
  // A second round of hooking would record the manager's own handlers as the previous ones, and
  // the checks of `previous` below would catch it.
  Init();  // runs once
  struct Hook {
    int slot;
    uint8_t vector;
  } hooks[] = {{1, 0x05}, {2, 0x08}, {3, 0x09},  {5, 0x13},
               {7, 0x16}, {9, 0x25}, {10, 0x26}, {11, 0x28}};
  // One element more than there are slots lets the slot number be the index. Slots 4, 6, 8 and
  // 12-20 stay false and must be free after start-up.
  std::array<bool, kVectorSlots + 1> expected{};
  for (const Hook& hook : hooks) {
    const VectorSlot& slot = SlotNumbered(manager, hook.slot);
    expected[static_cast<std::size_t>(hook.slot)] = true;
    EXPECT_TRUE(slot.inUse) << hook.slot;
    EXPECT_EQ(slot.vector, hook.vector) << hook.slot;
    EXPECT_EQ(pc.GetVector(hook.vector), slot.installed) << hook.slot;
    // The disk hook must chain to the cache that held the vector, not straight to the BIOS, or the
    // cache would be cut out.
    FarAddress before = hook.vector == 0x13 ? later : MachineModel::BiosRoutine(hook.vector);
    EXPECT_EQ(slot.previous, before) << hook.slot;
    EXPECT_EQ(manager.startupVectors[hook.vector], before) << hook.slot;
  }
  for (int slot = 1; slot <= kVectorSlots; ++slot) {
    EXPECT_EQ(SlotNumbered(manager, slot).inUse, expected[static_cast<std::size_t>(slot)]) << slot;
  }
  EXPECT_EQ(pc.GetVector(0x10), MachineModel::BiosRoutine(0x10));  // video is not guarded
  // Vectors 02h and 75h are saved at start-up although no slot hooks them.
  EXPECT_EQ(manager.startupVectors[0x02], MachineModel::BiosRoutine(0x02));
  EXPECT_EQ(manager.startupVectors[0x75], MachineModel::BiosRoutine(0x75));
  EXPECT_TRUE(manager.initialised);
  EXPECT_EQ(manager.ownPsp, kProgramSegment);
  EXPECT_EQ(manager.ownDta, (FarAddress{kProgramSegment, kPspDefaultDta}));
}

TEST(InitResidentManagerTest, EnhancedKeyboardProbeLeavesNoKeyBehind) {
  for (bool enhanced : {true, false}) {
    MachineSettings settings;
    settings.enhancedKeyboard = enhanced;
    SimulatedPc pc(settings);
    TestProcess process;
    ResidentManager manager;
    InitResidentManager(manager, pc, process);
    EXPECT_EQ(manager.enhancedKeyboard, enhanced);
    // A key left over from the probe would reach the program as if the user had typed it.
    EXPECT_TRUE(pc.KeyBuffer().empty()) << enhanced;
  }
}

// Every hooked vector reaches the BIOS with the caller's registers, marks its
// service busy while it runs if it guards one, and returns what the BIOS gave.
TEST_F(ManagerTest, HooksPassEveryCallThrough) {
  Init();
  struct Case {
    uint8_t vector;
    uint16_t busyWhileRunning;
  } cases[] = {
      {0x05, busy::kPrintScreen},      {0x08, 0},  // the timer goes straight on: nothing pending
      {0x09, busy::kKeyboard},         {0x13, busy::kDisk},
      {0x16, busy::kKeyboardServices}, {0x25, busy::kDiskRead},
      {0x26, busy::kDiskWrite},        {0x28, 0},  // idle goes straight on: nothing pending
  };
  uint16_t seenBusy = 0;
  // The busy bits have to be read from inside the BIOS call, since they are clear again by the
  // time Interrupt returns. Changing BX and the carry flag shows whether results get back to the
  // caller.
  pc.duringBiosCall = [&](uint8_t, Registers& registers) {
    seenBusy = manager.busyFlags;
    registers.bx = 0xBEEF;
    registers.flags |= kCarryFlag;
  };
  for (const Case& c : cases) {
    pc.biosCalls.clear();
    // The registers hold different values, so one that is lost or swapped on the way to the BIOS
    // shows up.
    Registers call{0x0201, 2, 3, 0x0080, 5, 6, 7, 8, 9, kInterruptFlag};
    // Copied before the call, because Interrupt changes `call` in place.
    Registers returned = call;
    returned.bx = 0xBEEF;
    returned.flags |= kCarryFlag;
    pc.Interrupt(c.vector, call);
    ASSERT_EQ(pc.biosCalls.size(), 1u) << std::hex << int{c.vector};
    EXPECT_EQ(pc.biosCalls[0].vector, c.vector);
    EXPECT_EQ(pc.biosCalls[0].before,
              (Registers{0x0201, 2, 3, 0x0080, 5, 6, 7, 8, 9, kInterruptFlag}));
    EXPECT_EQ(call, returned) << std::hex << int{c.vector};
    EXPECT_EQ(seenBusy, c.busyWhileRunning) << std::hex << int{c.vector};
    // A bit left set would make the service look as if it were still executing.
    EXPECT_EQ(manager.busyFlags, 0) << std::hex << int{c.vector};
  }
  EXPECT_TRUE(pc.strayCalls.empty());
}

TEST_F(ManagerTest, KeyboardServicesAnswerAsTheBiosDoes) {
  Init();
  // A key is a scan code in the high byte and a character in the low one: 1Eh and 61h, the letter
  // a.
  pc.KeyBuffer() = {0x1E61};
  Registers poll;
  poll.SetAh(0x01);
  pc.Interrupt(0x16, poll);
  EXPECT_EQ(poll.ax, 0x1E61);
  // A clear zero flag means a key is waiting. The poll does not remove it, so the read below gets
  // the same key.
  EXPECT_EQ(poll.flags & kZeroFlag, 0);

  pc.biosCalls.clear();
  Registers wait;  // function 00h: polled, then read
  pc.Interrupt(0x16, wait);
  EXPECT_EQ(wait.ax, 0x1E61);
  ASSERT_EQ(pc.biosCalls.size(), 2u);
  EXPECT_EQ(pc.biosCalls[0].before.ah(), 0x01);
  EXPECT_EQ(pc.biosCalls[1].before.ah(), 0x00);
  EXPECT_TRUE(pc.KeyBuffer().empty());

  // With no copy registered the identification call reaches the BIOS unchanged.
  pc.biosCalls.clear();
  Registers identify;
  identify.ax = kIdentifyCall;
  pc.Interrupt(0x16, identify);
  ASSERT_EQ(pc.biosCalls.size(), 1u);
  EXPECT_EQ(pc.biosCalls[0].before.ax, kIdentifyCall);
  // AX coming back as it was sent tells the caller that no copy answered; a registered copy would
  // return kIdentifyAnswer.
  EXPECT_EQ(identify.ax, kIdentifyCall);
}

// SideKick's timer handler: the marker before it, then code in which the
// pattern is followed by a jump the patch makes unconditional.
std::vector<uint8_t> SideKickCode(int patternAt, uint8_t jump) {
  // The filler makes the pattern start at index `patternAt`. The jump follows its five bytes, so
  // for 12 it is at index 17 of 19 bytes.
  std::vector<uint8_t> code(static_cast<std::size_t>(patternAt), 0x90);
  for (uint8_t byte : {uint8_t{0x1F}, uint8_t{0x8C}, uint8_t{0xCB}, uint8_t{0x3B}, uint8_t{0xC3}}) {
    code.push_back(byte);
  }
  code.push_back(jump);
  code.push_back(0x05);
  return code;
}

// `sideKickPresent` ends up true only when the marker is there but the jump could not be made
// unconditional. A pattern at 100 is still found, one at 101 is not.
TEST(SideKickTest, PatchedWhenItsJumpIsFoundElsePresent) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
    bool marked;
    bool present;
    uint8_t jumpAfter;
  } cases[] = {
      {"conditional jump", SideKickCode(12, 0x74), true, false, 0xEB},
      {"jump already", SideKickCode(12, 0xEB), true, false, 0xEB},
      {"last position scanned", SideKickCode(100, 0x74), true, false, 0xEB},
      {"beyond the scan", SideKickCode(101, 0x74), true, true, 0x74},
      {"other jump", SideKickCode(12, 0x75), true, true, 0x75},
      {"no marker", SideKickCode(12, 0x74), false, false, 0x74},
  };
  for (const Case& c : cases) {
    SimulatedPc pc;
    pc.LoadSideKick(c.code, c.marked);
    TestProcess process;
    ResidentManager manager;
    InitResidentManager(manager, pc, process);
    // The jump is the last byte but one: 19 - 2 = 17 for a pattern at 12.
    FarAddress jump = kSideKickTimer.Plus(static_cast<int>(c.code.size()) - 2);
    EXPECT_EQ(manager.sideKickPresent, c.present) << c.what;
    EXPECT_EQ(pc.ReadByte(jump), c.jumpAfter) << c.what;
    for (const ByteWrite& write : pc.writes) {
      // Within SideKick's segment only the jump may be written, and with interrupts off, since a
      // timer tick could otherwise run that handler during the patch.
      if (write.address.segment == kSideKickTimer.segment) {
        EXPECT_EQ(write.address, jump) << c.what;
        EXPECT_FALSE(write.interruptsEnabled) << c.what;
      }
    }
    EXPECT_TRUE(pc.InterruptsEnabled()) << c.what;
    EXPECT_EQ(SlotNumbered(manager, 2).previous, kSideKickTimer) << c.what;
  }
}

TEST_F(ManagerTest, UnloadIsRefusedWhileALaterProgramHoldsAVectorThenSucceeds) {
  Init();
  // Restoring the timer vector now would cut out the later program, so the whole unload has to be
  // refused.
  FarAddress later = pc.HookLikeLaterProgram(0x08);
  ResidentManager before = manager;
  ASSERT_FALSE(TryUnload(manager, pc));
  EXPECT_EQ(pc.GetVector(0x08), later);
  EXPECT_EQ(pc.GetVector(0x16), SlotNumbered(manager, 7).installed);
  EXPECT_EQ(SlotNumbered(manager, 2).previous, SlotNumbered(before, 2).previous);
  EXPECT_TRUE(manager.initialised);
  for (uint16_t handle = 0; handle < 5; ++handle) EXPECT_TRUE(pc.HandleOpen(handle));
  EXPECT_TRUE(pc.BlockAllocated(kEnvironmentSegment));
  EXPECT_TRUE(pc.BlockAllocated(kProgramSegment));

  pc.PutBack(0x08);
  // Enabled first, so that the check below proves that unloading turns pop-ups off.
  EnablePopups(manager);
  ASSERT_TRUE(TryUnload(manager, pc));
  for (int vector = 0; vector < 256; ++vector) {
    uint8_t number = static_cast<uint8_t>(vector);
    EXPECT_EQ(pc.GetVector(number), MachineModel::BiosRoutine(number)) << vector;
  }
  for (const VectorSlot& slot : manager.vectorSlots) EXPECT_FALSE(slot.inUse);
  EXPECT_FALSE(manager.popupsEnabled);
  EXPECT_FALSE(manager.initialised);
  for (uint16_t handle = 0; handle < kHandleCount; ++handle) EXPECT_FALSE(pc.HandleOpen(handle));
  EXPECT_FALSE(pc.BlockAllocated(kEnvironmentSegment));
  EXPECT_FALSE(pc.BlockAllocated(kProgramSegment));
  EXPECT_TRUE(TryUnload(manager, pc));  // released once only
}

// A vector the manager hooked twice is judged by its newest hook, and
// unhooking in reverse order gives it its first handler back.
TEST_F(ManagerTest, VectorHookedTwiceIsJudgedByItsNewestHook) {
  Init();
  // `previous` is looked up when the handler runs, because slot 12 is filled only by the
  // HookVector call below.
  FarAddress second = pc.PlaceHandler([this](Registers& registers) {
    pc.CallHandler(SlotNumbered(manager, 12).previous, registers);
  });
  ASSERT_TRUE(HookVector(manager, pc, 0x08, 12, second));
  EXPECT_FALSE(HookVector(manager, pc, 0x08, 12, second));  // slot taken
  EXPECT_FALSE(HookVector(manager, pc, 0x08, 21, second));
  EXPECT_FALSE(HookVector(manager, pc, 0x08, 0, second));
  // Slot 2's handler is no longer in the vector, yet slot 12's is, and that is enough. Slot 12
  // then puts back slot 2's handler and slot 2 the BIOS routine; the opposite order would leave
  // slot 2's handler in place.
  ASSERT_TRUE(TryUnload(manager, pc));
  EXPECT_EQ(pc.GetVector(0x08), MachineModel::BiosRoutine(0x08));
}

TEST_F(ManagerTest, UnloadTakesTheCopyOutOfTheChain) {
  // A help copy registered first, this copy after it.
  ResidentManager help;
  InitResidentManager(help, pc, process);
  RegisterCopy(help, pc, PlaceName(pc, "HELP"), kNil);
  // This copy hooks on top of the help copy, so it holds the vectors and can be unloaded first.
  Init();
  RegisterCopy(manager, pc, PlaceName(pc, "MENU"), kNil);
  EXPECT_EQ(pc.ReadFar(help.copyRecord.Plus(kCopyNext)), manager.copyRecord);
  EXPECT_EQ(pc.ReadFar(manager.copyRecord.Plus(kCopyPrevious)), help.copyRecord);
  EXPECT_EQ(pc.ReadWord(manager.copyRecord.Plus(kCopyVersion)), kManagerVersion);

  ASSERT_TRUE(TryUnload(manager, pc));
  EXPECT_FALSE(manager.isRegistered);
  EXPECT_TRUE(pc.ReadFar(help.copyRecord.Plus(kCopyNext)).IsNil());
  Registers identify;
  identify.ax = kIdentifyCall;
  // Int 16h is back with the help copy's hook, which answers with its own record in ES:DI.
  pc.Interrupt(0x16, identify);
  EXPECT_EQ(identify.ax, kIdentifyAnswer);
  EXPECT_EQ((FarAddress{identify.es, identify.di}), help.copyRecord);
}

TEST_F(ManagerTest, ManagerRunsFirstAtTheEndAndTheRegistryUnhooks) {
  // Starts as true so that the test fails if the exit step never runs.
  bool registeredAtEnd = true;
  FarAddress timerAtEnd;
  // Steps are added at the head, so this one, added before Init, runs last: after the manager's
  // handler and the registry's unhooking.
  process.AddExitStepFirst([&] {  // a step of the program's start, before the manager
    registeredAtEnd = manager.isRegistered;
    timerAtEnd = pc.GetVector(0x08);
  });
  Init();
  RegisterCopy(manager, pc, PlaceName(pc, "MENU"), kNil);
  EnablePopups(manager);
  try {
    process.Exit(0);
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 0);
  }
  EXPECT_FALSE(registeredAtEnd);
  EXPECT_FALSE(manager.popupsEnabled);
  EXPECT_EQ(timerAtEnd, MachineModel::BiosRoutine(0x08));
  for (const VectorSlot& slot : manager.vectorSlots) EXPECT_FALSE(slot.inUse);
}

}  // namespace
}  // namespace tavik::runtime
