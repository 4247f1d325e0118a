// Pop-ups on a simulated PC: the hotkey, the request and its countdown, when
// a pop-up may start, the DOS context around it, abandoning it, the chain of
// copies, binding and going resident.
#include "runtime/resident/popup.h"

#include <gtest/gtest.h>

#include "platform/testing/simulated_pc.h"
#include "platform/testing/test_process.h"
#include "runtime/resident/copy_chain.h"
#include "runtime/resident/vector_registry.h"

namespace tavik::runtime {
namespace {

// High byte 0x08 is the Alt bit of the shift state, low byte 0x31 the scan code of N; PressKey
// gets the same two values apart.
constexpr uint16_t kAltN = 0x0831;
constexpr FarAddress kStack{0x2F00, 0xFFFE};
constexpr FarAddress kInDos{0x0070, 0x0321};
const FarAddress kShiftState{kBiosDataSegment, 0x17};

// The version word has the major number in the high byte: 0x0500 is 5.00 and 0x020B is 2.11.
MachineSettings Dos(uint16_t version) {
  MachineSettings settings;
  settings.dosVersion = version;
  settings.inDosAddress = kInDos;
  return settings;
}

// A copy with a routine bound to Alt-N that records what it finds.
struct PopupTest : ::testing::Test {
  explicit PopupTest(uint16_t dosVersion = 0x0500) : pc(Dos(dosVersion)) {
    InitResidentManager(manager, pc, process);
    // The registers are copied before bx is changed, and `during` comes last because it may leave
    // by an exception; by then everything has been recorded and bx already set.
    routine = pc.PlaceHandler([this](Registers& registers) {
      ++runs;
      seen = registers;
      seenBusy = manager.busyFlags;
      seenInterrupts = pc.InterruptsEnabled();
      seenPsp = pc.GetPsp();
      seenDta = pc.GetDta();
      seenCtrlBreak = pc.CtrlBreakChecking();
      Registers critical;
      pc.Interrupt(0x24, critical);
      criticalAnswer = critical.al();
      registers.bx = 0x1234;  // the routine may change what the program gets back
      if (during) during();
    });
    // Returning from this callback plays a DOS that refuses to keep the process, so GoResident
    // goes on and answers false.
    pc.SetKeepProcess([this](uint16_t paragraphs, uint8_t) { kept = paragraphs; });
  }

  // InitResidentManager has run in the constructor, but nothing is bound until a test calls this,
  // so the binding test starts with an empty table. Without EnablePopups the hotkey would raise no
  // request.
  void Bind(bool needsDos = true) {
    ASSERT_TRUE(InstallPopup(manager, kAltN, routine, kStack, needsDos));
    EnablePopups(manager);
  }
  // A key arrives: its make code on port 60h, the shift keys held, int 09h.
  void PressKey(uint8_t shift, uint8_t make) {
    pc.WriteByte(kShiftState, shift);
    pc.OutPort(0x60, make);
    Registers registers;
    pc.Interrupt(0x09, registers);
  }
  size_t KeysPassedOn() const { return pc.CallsOf(0x09).size(); }
  void Tick() {
    Registers registers{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x17, 0x28, 0x39, kInterruptFlag};
    pc.Interrupt(0x08, registers);
  }
  // A program's own int 10h is the guard of bit 0x0008 here: busy while it runs.
  void BusyFor(uint16_t bit, const std::function<void()>& work) {
    manager.busyFlags |= bit;
    work();
    manager.busyFlags = static_cast<uint16_t>(manager.busyFlags & ~bit);
  }

  SimulatedPc pc;
  TestProcess process;
  ResidentManager manager;
  FarAddress routine;
  int runs = 0;
  Registers seen;
  // These start at values the tests do not expect, so a routine that never ran cannot look like a
  // success.
  uint16_t seenBusy = 0xFFFF;
  bool seenInterrupts = false;
  uint16_t seenPsp = 0;
  FarAddress seenDta;
  bool seenCtrlBreak = true;
  uint8_t criticalAnswer = 0xFF;
  std::function<void()> during;
  uint16_t kept = 0;
};

TEST_F(PopupTest, TheHotkeyNeedsExactlyItsShiftStateAndAMakeCodeUpTo83) {
  Bind();
  struct Case {
    const char* what;
    uint16_t hotkey;  // 0: Alt-N
    uint8_t shift;
    uint8_t make;
    bool request;
  } cases[] = {
      {"Alt-N", 0, kShiftAlt, 0x31, true},
      {"Alt with the Num Lock bit above the shift keys", 0, kShiftAlt | 0x20, 0x31, true},
      {"Ctrl-Alt-N", 0, kShiftAlt | kShiftCtrl, 0x31, false},
      {"Shift-Alt-N", 0, kShiftAlt | kShiftLeft, 0x31, false},
      {"N alone", 0, 0, 0x31, false},
      {"Alt-M", 0, kShiftAlt, 0x32, false},
      {"the release of N", 0, kShiftAlt, 0xB1, false},
      {"a hotkey above 83 is bound but never matches", 0x0885, kShiftAlt, 0x85, false},
  };
  // The last case binds its own hotkey in slot 2. 0x85 has the top bit set, which on the keyboard
  // port means a key released, so it cannot match as a make code.
  for (const Case& c : cases) {
    if (c.hotkey != 0) {
      ASSERT_TRUE(InstallPopup(manager, c.hotkey, routine, kStack, true));
    }
    size_t passedBefore = KeysPassedOn();
    // Port 20h is zeroed so that the 0x20 read back below can only be this press's end of
    // interrupt.
    pc.OutPort(0x20, 0);
    PressKey(c.shift, c.make);
    EXPECT_EQ(manager.popupCountdown, c.request ? kPopupPatience : 0) << c.what;
    EXPECT_EQ(KeysPassedOn() - passedBefore, c.request ? 0u : 1u) << c.what;
    EXPECT_EQ(pc.InPort(0x20), c.request ? 0x20 : 0) << c.what;  // end of interrupt sent
    // Undoes an accepted request by hand; with slot 1 still active the next Alt-N would be
    // swallowed without a new countdown.
    manager.popupCountdown = 0;
    manager.popupSlots[0].active = false;
  }
}

TEST_F(PopupTest, TheHotkeyIsSwallowedWhenItCannotRaiseARequest) {
  Bind();
  PressKey(kShiftAlt, 0x31);
  manager.popupCountdown = 7;  // pending, some ticks gone
  PressKey(kShiftAlt, 0x31);
  EXPECT_EQ(manager.popupCountdown, 7);
  // StartPopup zeroes the countdown first and clears `active` last, so this pair of values is what
  // the keyboard hook sees while a routine runs.
  manager.popupCountdown = 0;  // running: the slot stays active
  PressKey(kShiftAlt, 0x31);
  EXPECT_EQ(manager.popupCountdown, 0);
  manager.popupSlots[0].active = false;
  DisablePopups(manager);
  PressKey(kShiftAlt, 0x31);
  EXPECT_EQ(manager.popupCountdown, 0);
  EXPECT_EQ(KeysPassedOn(), 0u);
  EXPECT_EQ(runs, 0);
}

TEST_F(PopupTest, ATickWithNothingBusyStartsThePopupOverTheInterruptedCode) {
  Bind();
  PressKey(kShiftAlt, 0x31);
  EXPECT_EQ(runs, 0);  // never from the keyboard interrupt itself
  size_t ticksBefore = pc.CallsOf(0x08).size();
  Registers interrupted{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x17, 0x28, 0x39, kInterruptFlag};
  Registers registers = interrupted;
  pc.Interrupt(0x08, registers);
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(pc.CallsOf(0x08).size(), ticksBefore + 1);  // the BIOS tick still ran
  EXPECT_EQ(seen, interrupted);
  Registers expected = interrupted;
  expected.bx = 0x1234;
  EXPECT_EQ(registers, expected);
  EXPECT_TRUE(seenInterrupts);
  EXPECT_EQ(seenBusy, 0);
  EXPECT_FALSE(manager.popupSlots[0].active);
  EXPECT_FALSE(PopupRunning(manager));
  Tick();
  EXPECT_EQ(runs, 1);  // served once
}

TEST_F(PopupTest, ARequestLapsesAfter36BusyTicks) {
  Bind();
  PressKey(kShiftAlt, 0x31);
  BusyFor(busy::kVideo, [&] {
    // Ticks 1 to 35 bring the countdown from 36 to 1; the 36th brings it to 0 and releases the
    // slot.
    for (int tick = 1; tick < 36; ++tick) Tick();
    EXPECT_EQ(manager.popupCountdown, 1);
    EXPECT_TRUE(manager.popupSlots[0].active);
    Tick();
  });
  EXPECT_EQ(manager.popupCountdown, 0);
  EXPECT_FALSE(manager.popupSlots[0].active);
  Tick();
  EXPECT_EQ(runs, 0);
  // A request whose busy spell ends in time is served at the next tick.
  PressKey(kShiftAlt, 0x31);
  // Again 35 ticks leave 1, but the next one finds nothing busy and starts the routine rather than
  // dropping the request.
  BusyFor(busy::kDisk, [&] {
    for (int tick = 0; tick < 35; ++tick) Tick();
  });
  Tick();
  EXPECT_EQ(runs, 1);
}

TEST_F(PopupTest, ARoutineThatCallsDosWaitsForDosWithoutLapsingAndTheIdleCallStartsIt) {
  Bind();
  PressKey(kShiftAlt, 0x31);
  pc.WriteByte(kInDos, 1);  // the program waits for console input inside DOS
  // A hundred ticks are well past the 36 that end a busy request, yet waiting for DOS leaves the
  // countdown at its full value.
  for (int tick = 0; tick < 100; ++tick) Tick();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(manager.popupCountdown, kPopupPatience);
  Registers idle;
  // DOS issues int 28h from inside its own call, so an InDOS count of 1 is normal here and the
  // pop-up may start, where a tick with the same count had to wait.
  pc.Interrupt(0x28, idle);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(pc.CallsOf(0x28).size(), 1u);
  // An idle call from inside a second level of DOS does not pop up.
  PressKey(kShiftAlt, 0x31);
  pc.WriteByte(kInDos, 2);
  pc.Interrupt(0x28, idle);
  EXPECT_EQ(runs, 1);
}

TEST_F(PopupTest, ARoutineWithoutDosIgnoresTheInDosByte) {
  Bind(false);
  PressKey(kShiftAlt, 0x31);
  pc.WriteByte(kInDos, 1);
  Tick();
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(seenPsp, kProgramSegment);  // no DOS context: the PSP is not switched
}

TEST_F(PopupTest, AWaitForAKeyGivesTheRequestItsChanceOnTheFirstPoll) {
  Bind();
  PressKey(kShiftAlt, 0x31);
  int polls = 0;
  // The blocking wait, AH 10h, comes to the BIOS as polls with AH 11h. The key turns up at the
  // third poll, so the wait ends after exactly three.
  pc.duringBiosCall = [&](uint8_t vector, Registers& registers) {
    if (vector != 0x16 || registers.ah() != 0x11) return;
    if (++polls == 3) pc.KeyBuffer().push_back(0x1E61);
  };
  Registers wait;
  wait.SetAh(0x10);
  pc.Interrupt(0x16, wait);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(wait.ax, 0x1E61);
  EXPECT_EQ(polls, 3);
  // The routine sees the program's own wait call and not the hook's poll, which would have AH 11h.
  EXPECT_EQ(seen.ah(), 0x10);
}

TEST_F(PopupTest, TheRoutineRunsInTheRuntimesDosContextAndTheProgramsComesBack) {
  Bind();
  // The program gets its own PSP, DTA, Ctrl-Break state, and int 24h and 02h handlers, all
  // different from the runtime's, so that each switch and each return shows.
  FarAddress programDta{0x4000, 0x0080};
  pc.SetDta(programDta);
  pc.SetPsp(0x4000);
  pc.SetCtrlBreakChecking(true);
  FarAddress programCritical = pc.PlaceHandler([](Registers&) {});
  pc.SetVector(0x24, programCritical);
  FarAddress programCtrlC = pc.GetVector(0x23);
  FarAddress programNmi = pc.PlaceHandler([](Registers&) {});
  pc.SetVector(0x02, programNmi);
  bool ctrlCIgnored = false;
  during = [&] {
    size_t before = pc.biosCalls.size();
    Registers ctrlC;
    pc.Interrupt(0x23, ctrlC);
    pc.Interrupt(0x1B, ctrlC);
    ctrlCIgnored = pc.biosCalls.size() == before;
    // The program replaced the NMI vector after InitResidentManager had saved it, so inside the
    // pop-up the saved one is back.
    EXPECT_EQ(pc.GetVector(0x02), MachineModel::BiosRoutine(0x02));
    EXPECT_EQ(manager.busyFlags, 0);
    EXPECT_TRUE(manager.inDosContext);
  };
  PressKey(kShiftAlt, 0x31);
  Tick();
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(seenPsp, kProgramSegment);
  EXPECT_EQ(seenDta, (FarAddress{kProgramSegment, kPspDefaultDta}));
  EXPECT_FALSE(seenCtrlBreak);
  EXPECT_EQ(criticalAnswer, 3);  // Fail
  EXPECT_TRUE(ctrlCIgnored);
  EXPECT_EQ(pc.GetPsp(), 0x4000);
  EXPECT_EQ(pc.GetDta(), programDta);
  EXPECT_TRUE(pc.CtrlBreakChecking());
  EXPECT_EQ(pc.GetVector(0x24), programCritical);
  EXPECT_EQ(pc.GetVector(0x23), programCtrlC);
  EXPECT_EQ(pc.GetVector(0x02), programNmi);
  EXPECT_FALSE(manager.inDosContext);
  EXPECT_EQ(manager.busyFlags, 0);
}

struct Dos2PopupTest : PopupTest {
  Dos2PopupTest() : PopupTest(0x020B) {}
};

TEST_F(Dos2PopupTest, CriticalErrorsAreIgnoredAndThePspCallsAreMarked) {
  Bind();
  PressKey(kShiftAlt, 0x31);
  pc.writes.clear();
  Tick();
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(criticalAnswer, 0);  // Ignore
  FarAddress critical = kInDos.Plus(1);
  int marks = 0, resets = 0;
  for (const ByteWrite& write : pc.writes) {
    if (write.address != critical) continue;
    (write.value == 0xFF ? marks : resets) += 1;
  }
  EXPECT_EQ(marks, 3);  // get, set, and the set that puts the program's PSP back
  EXPECT_EQ(resets, 3);
  // A critical error pending in DOS 2 (the byte after InDOS) holds the pop-up back.
  PressKey(kShiftAlt, 0x31);
  pc.WriteByte(critical, 1);
  Tick();
  EXPECT_EQ(runs, 1);
}

TEST_F(PopupTest, AnAbandonedPopupEndsAsAfterAReturn) {
  Bind();
  pc.SetPsp(0x4000);
  during = [&] {
    EXPECT_TRUE(PopupRunning(manager));
    AbandonPopup(manager);
    ADD_FAILURE() << "went on after AbandonPopup";
  };
  PressKey(kShiftAlt, 0x31);
  Registers registers{1, 2, 3, 4, 5, 6, 7, 8, 9, kInterruptFlag};
  pc.Interrupt(0x08, registers);
  EXPECT_EQ(runs, 1);
  // Abandoning does not undo what the routine did to the registers: bx was changed before `during`
  // ran.
  EXPECT_EQ(registers.bx, 0x1234);
  EXPECT_EQ(pc.GetPsp(), 0x4000);
  EXPECT_FALSE(manager.inDosContext);
  EXPECT_FALSE(manager.popupSlots[0].active);
  EXPECT_FALSE(PopupRunning(manager));
  AbandonPopup(manager);  // nothing runs: nothing to leave
}

TEST_F(PopupTest, BindingRefusesBadScanCodesAndAFullTable) {
  // Scan codes 0 and 0x87, which is 135, lie just outside the range 1-134.
  EXPECT_FALSE(InstallPopup(manager, 0x0800, routine, kStack, true));
  EXPECT_FALSE(InstallPopup(manager, 0x0887, routine, kStack, true));
  ASSERT_TRUE(InstallPopup(manager, 0x0886, routine, kStack, true));   // 134 is the last
  EXPECT_FALSE(InstallPopup(manager, 0x0486, routine, kStack, true));  // bound already
  // Scan codes 1 to 7 take slots 2 to 8, next to 0x86 in slot 1, so 0x0840 fails for want of a
  // slot although its scan code is free.
  for (uint16_t scan = 1; scan < kPopupSlots; ++scan) {
    EXPECT_TRUE(InstallPopup(manager, static_cast<uint16_t>(0x0800 | scan), routine, kStack, true));
  }
  EXPECT_FALSE(InstallPopup(manager, 0x0840, routine, kStack, true));
  EXPECT_EQ(manager.slotOfScan[0x86], 1);
  EXPECT_EQ(manager.shiftOfScan[0x86], 0x08);
}

TEST_F(PopupTest, FindCopyWalksBackPastACopyOfAnotherName) {
  EXPECT_TRUE(FindCopy(pc, "HELP").IsNil());  // nobody answers
  Registers identify;
  identify.ax = kIdentifyCall;
  pc.Interrupt(0x16, identify);
  ASSERT_EQ(pc.CallsOf(0x16).back().before.ax, kIdentifyCall);  // it reached the BIOS unchanged
  RegisterCopy(manager, pc, PlaceName(pc, "HELP"), kNil);
  ResidentManager other;
  TestProcess otherProcess;
  InitResidentManager(other, pc, otherProcess);
  RegisterCopy(other, pc, PlaceName(pc, "TOOLS"), kNil);
  EXPECT_EQ(FindCopy(pc, "HELP"), manager.copyRecord);
  EXPECT_EQ(FindCopy(pc, "TOOLS"), other.copyRecord);
  // A name must match over its full length: neither a shorter nor a longer one finds HELP.
  EXPECT_TRUE(FindCopy(pc, "HEL").IsNil());
  EXPECT_TRUE(FindCopy(pc, "HELPS").IsNil());
  // The older record points to the newer one, and unregistering the newer has to clear that link.
  EXPECT_EQ(pc.ReadFar(manager.copyRecord.Plus(kCopyNext)), other.copyRecord);
  UnregisterCopy(other, pc);
  EXPECT_TRUE(pc.ReadFar(manager.copyRecord.Plus(kCopyNext)).IsNil());
  EXPECT_EQ(FindCopy(pc, "HELP"), manager.copyRecord);
}

TEST_F(PopupTest, GoingResidentIsRefusedWithoutKeepingTheProcess) {
  uint16_t needed = ResidentParagraphs(pc);
  EXPECT_EQ(needed, 0x1A00 - kProgramSegment + 1);
  uint16_t block = kTopOfMemory - kProgramSegment;
  struct Case {
    const char* what;
    uint16_t paragraphs;
    bool sideKick;
    bool kept;
  } cases[] = {
      {"fewer than the program needs", static_cast<uint16_t>(needed - 1), false, false},
      {"more than the block holds", static_cast<uint16_t>(block + 1), false, false},
      {"SideKick unpatched", needed, true, false},
      {"the whole block, but DOS refuses", block, false, true},
      {"what it needs plus 125, DOS refuses", static_cast<uint16_t>(needed + 125), false, true},
  };
  // A request of exactly the block's size is allowed: the last two rows reach KeepProcess, which
  // returns, and GoResident takes isResident back. The others are refused before it is called, so
  // `kept` stays 0.
  for (const Case& c : cases) {
    kept = 0;
    manager.sideKickPresent = c.sideKick;
    EXPECT_FALSE(GoResident(manager, pc, c.paragraphs, 0)) << c.what;
    EXPECT_EQ(kept, c.kept ? c.paragraphs : 0) << c.what;
    EXPECT_FALSE(manager.isResident) << c.what;
  }
}

TEST_F(PopupTest, AltXInsideThePopupUnloadsAndResumesTheProgram) {
  Bind();
  RegisterCopy(manager, pc, PlaceName(pc, "HELP"), kNil);
  bool resident = false;
  // The callback stands for the time after DOS has kept the process: key, tick and pop-up all
  // happen while KeepProcess has not returned, so isResident is still true.
  pc.SetKeepProcess([&](uint16_t, uint8_t) {
    resident = manager.isResident;
    PressKey(kShiftAlt, 0x31);
    Registers registers{1, 2, 3, 4, 5, 6, 7, 8, 9, kInterruptFlag};
    during = [&] {
      ASSERT_TRUE(TryUnload(manager, pc));
      // Exit runs ManagerExitHandler. Its TryUnload returns true at once since `initialised` is
      // already false, so nothing is freed twice, and AbandonPopup then leaves the routine.
      process.Exit(0);  // as Alt-X does
    };
    pc.Interrupt(0x08, registers);
    EXPECT_EQ(registers.ax, 1);  // the interrupted program goes on
    // A return would tell GoResident that DOS refused; the exception gets out of it, as a kept
    // process never comes back.
    throw std::runtime_error("resident");
  });
  EXPECT_THROW(GoResident(manager, pc, ResidentParagraphs(pc), 0), std::runtime_error);
  EXPECT_TRUE(resident);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(manager.isRegistered);
  EXPECT_TRUE(FindCopy(pc, "HELP").IsNil());
  for (int vector = 0; vector < 256; ++vector) {
    uint8_t number = static_cast<uint8_t>(vector);
    EXPECT_EQ(pc.GetVector(number), MachineModel::BiosRoutine(number)) << vector;
  }
  EXPECT_FALSE(pc.BlockAllocated(kProgramSegment));
}

}  // namespace
}  // namespace tavik::runtime
