// Help mode from start to pop-up on a simulated PC: the installation
// sequence, a second copy refused, the pop-up over a program's screen with
// context help and passwords, Alt-X unloading the copy, and a fatal error
// inside the pop-up.
#include <gtest/gtest.h>

#include "platform/testing/screen_dump.h"
#include "platform/testing/simulated_pc.h"
#include "runtime/core/runtime_fixture.h"
#include "runtime/core/startup.h"
#include "runtime/resident/copy_chain.h"
#include "runtime/resident/popup.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {
namespace {

// The program keeps its process: the test goes on as the machine runs.
struct StayedResident {};

MachineSettings SharingBiosData(PcMemory& memory) {
  MachineSettings settings;
  settings.biosData = &memory;
  return settings;
}

class HelpModeTest : public RuntimeFixture {
 protected:
  HelpModeTest() : machine(SharingBiosData(pc.memory)) {
    state.resident = &manager;
    state.machine = &machine;
    machine.SetKeepProcess([this](uint16_t paragraphs, uint8_t code) {
      keptParagraphs = paragraphs;
      keptCode = code;
      throw StayedResident{};
    });
  }

  void WriteHelpMenu(std::string_view itemLines) {
    pc.WriteFile("HELP.MNU", MenuFile("HELP.MNU screen\r\n" + std::string(itemLines), 23));
  }
  // Starts `tavik H`; true when it stayed resident.
  bool Install() {
    try {
      StartTavik(state, platform, "H");
    } catch (const StayedResident&) {
      return true;
    }
    return false;
  }
  // The program that runs afterwards: its screen, with the cursor at a column of row 3.
  void ShowProgram(int cursorColumn = 1) {
    platform.screen.SetWindow(1, 1, 80, 25);
    for (int row = 1; row <= 25; ++row) {
      platform.screen.WriteDirect(row, 1, "program row " + std::to_string(row),
                                  static_cast<uint8_t>(0x10 + row % 8));
    }
    platform.screen.WriteDirect(3, 30, "about printing here", 0x1E);
    pc.memory.SetBios(kBiosCursorRow, 2);
    pc.memory.SetBios(kBiosCursorColumn, static_cast<uint8_t>(cursorColumn - 1));
  }
  // Alt-N, then a timer tick; false when the key reached the program instead.
  bool PressHotkey() {
    size_t before = machine.CallsOf(0x09).size();
    pc.memory.SetBios(kBiosShiftState, kShiftAlt);
    machine.OutPort(0x60, 0x31);
    Registers key;
    machine.Interrupt(0x09, key);
    pc.memory.SetBios(kBiosShiftState, 0);
    Registers tick;
    machine.Interrupt(0x08, tick);
    return machine.CallsOf(0x09).size() == before;
  }

  SimulatedPc machine;
  ResidentManager manager;
  uint16_t keptParagraphs = 0;
  int keptCode = -1;
};

TEST_F(HelpModeTest, InstallingShowsTheHotkeyAndKeepsTheProgram) {
  WriteHelpMenu("");
  ASSERT_TRUE(Install());
  EXPECT_EQ(keptParagraphs, ResidentParagraphs(machine) + 125);
  EXPECT_EQ(keptCode, 0);
  EXPECT_TRUE(manager.isResident);
  EXPECT_TRUE(manager.popupsEnabled);
  EXPECT_EQ(FindCopy(machine, "HELP"), manager.copyRecord);
  EXPECT_EQ(manager.slotOfScan[0x31], 1);
  std::string text = ScreenText(pc.memory);
  std::string line = "To use TAVIK, press ALT-N";
  std::size_t at = text.rfind(line);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at + line.size()), "\n");  // nothing after it
  // The line is ended, so that the shell's prompt begins on a line of its own.
  int row = pc.memory.Bios(kBiosCursorRow);
  EXPECT_EQ(pc.memory.Bios(kBiosCursorColumn), 0);
  EXPECT_EQ(ScreenRow(pc.memory, row), line);
  EXPECT_NE(pc.memory.AttributeAt(row, 1) & 0x08, 0);  // high intensity
  EXPECT_EQ(ScreenRow(pc.memory, row - 1), "");        // an empty line before it
}

TEST_F(HelpModeTest, ASecondCopyIsRefusedAndTheFirstStillPopsUp) {
  WriteHelpMenu("");
  ASSERT_TRUE(Install());
  RuntimeState second(platform);
  ResidentManager secondManager;
  second.resident = &secondManager;
  second.machine = &machine;
  // A program of its own, with its own exit steps, on the same machine.
  TestProcess secondProcess;
  Platform secondPlatform{pc.memory, pc.screen, pc.keyboard,     pc.clock,     *pc.disk,
                          *pc.disk,  *pc.disk,  *pc.interpreter, secondProcess};
  EXPECT_EQ(ExitCodeOf([&] { StartTavik(second, secondPlatform, "H"); }), 1);
  EXPECT_EQ(ScreenText(pc.memory), "TAVIK can't be loaded again\n");
  EXPECT_EQ(FindCopy(machine, "HELP"), manager.copyRecord);
  ShowProgram();
  pc.keyboard.Key(27);
  EXPECT_TRUE(PressHotkey());
  EXPECT_TRUE(pc.keyboard.Empty());
}

TEST_F(HelpModeTest, ThePopupShowsTheMenusAndPutsTheProgramsScreenBack) {
  WriteHelpMenu("A=A.HLP\r\n");
  pc.WriteFile("A.HLP", "the help screen of A\r\n");
  ASSERT_TRUE(Install());
  ShowProgram(5);
  std::string before = ScreenDump(pc.memory);
  CursorState cursor = platform.screen.SaveCursor();
  pc.keyboard.Type("a");
  pc.keyboard.Key(27).Key(27);
  ASSERT_TRUE(PressHotkey());
  EXPECT_TRUE(pc.keyboard.Empty());
  EXPECT_EQ(ScreenDump(pc.memory), before);
  CursorState after = platform.screen.SaveCursor();
  EXPECT_EQ(after.row, cursor.row);
  EXPECT_EQ(after.column, cursor.column);
  EXPECT_FALSE(PopupRunning(manager));
  // Pressed again, it pops up again.
  pc.keyboard.Key(27);
  EXPECT_TRUE(PressHotkey());
  EXPECT_TRUE(pc.keyboard.Empty());
}

TEST_F(HelpModeTest, TheWordUnderTheProgramsCursorOpensItsHelpScreen) {
  WriteHelpMenu("=PRINTING\r\nUSER-LOG\r\n");
  pc.WriteFile("PRINTING.HLP", "how to print\r\n");
  ASSERT_TRUE(Install());
  ShowProgram(39);  // on "printing"
  std::string before = ScreenDump(pc.memory);
  pc.WriteFile("TAVIK.LOG", "");
  pc.keyboard.Key(27);  // Esc from the help screen closes the pop-up
  ASSERT_TRUE(PressHotkey());
  EXPECT_TRUE(pc.keyboard.Empty());
  EXPECT_NE(pc.ReadFile("TAVIK.LOG").find("READ: PRINTING.HLP"), std::string::npos);
  EXPECT_EQ(ScreenDump(pc.memory), before);
}

// A word in any script under the program's cursor opens the help screen of
// the keyword written so in a UTF-8 HELP.MNU; the program's screen, with its
// characters, comes back whole.
TEST_F(HelpModeTest, TheWordUnderTheCursorMayBeInAnyScript) {
  pc.WriteFile("HELP.MNU", MenuFile("\u041f\u043e\u043c\u043e\u0449\u044c\r\n"
                                    "=\u043f\u0435\u0447\u0430\u0442\u044c\r\n"
                                    "=\u5370\u5237\r\nUSER-LOG\r\n",
                                    23));
  pc.WriteFile("\u043f\u0435\u0447\u0430\u0442\u044c.HLP",
               "\u043a\u0430\u043a \u043f\u0435\u0447\u0430\u0442\u0430\u0442\u044c\r\n");
  pc.WriteFile("\u5370\u5237.HLP", "\u5370\u5237\u306e\u4ed5\u65b9\r\n");
  ASSERT_TRUE(Install());
  struct Case {
    int cursorColumn;
    std::string logged;  // the log keeps code page 437: stand-ins for the name
  } cases[] = {
      {32, "READ: ??????.HLP"},  // in "печать"
      {41, "READ: ??.HLP"},      // on the second half of the wide 刷
  };
  for (const Case& c : cases) {
    ShowProgram(c.cursorColumn);
    ColumnText words = ColumnsOfUtf8("\u043f\u0435\u0447\u0430\u0442\u044c, \u5370\u5237!", 79);
    platform.screen.WriteDirect(3, 30, words.bytes, words.Wide(), 0x1E);
    std::string before = ScreenDump(pc.memory);
    std::string shownBefore = ShownRow(pc.memory, 3);
    pc.WriteFile("TAVIK.LOG", "");
    uint32_t bells = pc.memory.bellCount;
    pc.keyboard.Key(27);
    ASSERT_TRUE(PressHotkey());
    std::string log = pc.ReadFile("TAVIK.LOG");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(pc.memory.bellCount, bells) << "no help screen was found";
    EXPECT_EQ(ScreenDump(pc.memory), before);
    EXPECT_EQ(ShownRow(pc.memory, 3), shownBefore);
  }
}

TEST_F(HelpModeTest, APasswordIsAskedBeforeThePopupShowsAnything) {
  WriteHelpMenu("#SECRET\r\nUSER-LOG\r\n");
  ASSERT_TRUE(Install());
  ShowProgram();
  pc.WriteFile("TAVIK.LOG", "");
  // Esc does not leave the password prompt: only the password does.
  pc.keyboard.Type("WRONG\r");
  pc.keyboard.Key(27);
  pc.keyboard.Type("\rsecret\r");
  pc.keyboard.Key(27);
  ASSERT_TRUE(PressHotkey());
  EXPECT_TRUE(pc.keyboard.Empty());
  std::string log = pc.ReadFile("TAVIK.LOG");
  EXPECT_EQ(log.find("MENU: HELP.MNU"), log.rfind("MENU: HELP.MNU")) << log;  // shown once
}

TEST_F(HelpModeTest, AltXUnloadsTheCopyAndTheProgramGoesOn) {
  WriteHelpMenu("");
  ASSERT_TRUE(Install());
  ShowProgram(5);
  std::string before = ScreenDump(pc.memory);
  pc.keyboard.Extended(0x2D);  // Alt-X
  ASSERT_TRUE(PressHotkey());
  EXPECT_EQ(ScreenDump(pc.memory), before);
  EXPECT_FALSE(manager.initialised);
  EXPECT_FALSE(manager.isRegistered);
  EXPECT_FALSE(IsLoaded(machine, "HELP"));
  EXPECT_FALSE(PopupRunning(manager));
  // The hotkey now reaches the program, and a new copy can be installed.
  EXPECT_FALSE(PressHotkey());
  RuntimeState next(platform);
  ResidentManager nextManager;
  next.resident = &nextManager;
  next.machine = &machine;
  bool stayed = false;
  try {
    StartTavik(next, platform, "H");
  } catch (const StayedResident&) {
    stayed = true;
  }
  EXPECT_TRUE(stayed);
}

TEST_F(HelpModeTest, AFatalErrorInsideThePopupStandsUntilAKeyThenTheCopyUnloads) {
  WriteHelpMenu("USER-LOG\r\n");
  pc.MakeDirectory("TAVIK.LOG");  // the log cannot be written
  ASSERT_TRUE(Install());
  ShowProgram(5);
  std::string before = ScreenDump(pc.memory);
  pc.keyboard.Key('x');  // read while the report stands
  ASSERT_TRUE(PressHotkey());
  EXPECT_TRUE(pc.keyboard.Empty());
  EXPECT_NE(state.popupFault.find("Runtime error"), std::string::npos) << state.popupFault;
  EXPECT_NE(state.popupFault.find("LogUsage"), std::string::npos);
  EXPECT_EQ(ScreenDump(pc.memory), before);
  EXPECT_FALSE(manager.initialised);
  EXPECT_FALSE(PopupRunning(manager));
  EXPECT_FALSE(pc.process.EndingWithError());
}

}  // namespace
}  // namespace tavik::runtime
