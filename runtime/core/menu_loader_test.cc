// The menu-file loader: what each kind of line stores, the settings, the
// 50-line limit, the colours and the time texts of timed-run lines.
#include "runtime/core/menu_loader.h"

#include "runtime/core/disk_steps.h"
#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

// Checks the loader from end to end: Load writes the given lines to a menu file, opens it, runs
// LoadMenuItems on its reader and closes it, and the tests then look at the state and the screen
// memory. One state serves all loads within a test, so whatever the loader does not reset carries
// over from one Load to the next, and some tests depend on that while others set fields back by
// hand.
class MenuLoaderTest : public RuntimeFixture {
 protected:
  // Loads the item lines as the item part of a file.
  void Load(std::string_view itemLines) {
    pc.WriteFile("ITEMS.MNU", itemLines);
    // A failure here leaves only Load; the calling test runs on with the state it had.
    ASSERT_TRUE(OpenTextFile(state, platform, "ITEMS.MNU"));
    LoadMenuItems(state, platform, state.textFile.reader);
    CloseTextFile(state, platform);
  }
};

struct LineCase {
  std::string line;
  uint8_t key;
  std::string text;
};

// Key 0 marks a slot no key press can choose. "1=" stays empty because two characters are too
// short, and the ">" and "#" marks use up one of the 30 places, leaving 29.
TEST_F(MenuLoaderTest, EachKindOfLineStoresItsKeyAndText) {
  const LineCase cases[] = {
      {"a=SUB.MNU", 'A', "SUB.MNU"},
      {"A=SUB.MNU", 'A', "SUB.MNU"},
      {"1=X.HLP", '1', "X.HLP"},
      {"X=  notes.hlp", 'X', "  NOTES.HLP"},
      {"P>WORD.BAT ?", 'P', ">WORD.BAT ?"},
      {"#SeCrEt (05)", 0, "#SECRET (05)"},
      {"==HELP", 0, "^=HELP"},
      {"=printing and more", 0, "^PRINTING"},
      {"#=X.HLP", '#', "X.HLP"},
      {"@=X.HLP", '@', "X.HLP"},
      {"{=X.HLP", 0, ""},
      {"1=", 0, ""},
      {"B=" + std::string(40, 'x'), 'B', std::string(30, 'X')},
      {"C>" + std::string(40, 'y'), 'C', ">" + std::string(29, 'Y')},
      {"#" + std::string(40, 'z'), 0, "#" + std::string(29, 'Z')},
      {"SOMETHING ELSE", 0, ""},
  };
  for (const LineCase& c : cases) {
    Load(c.line + "\r\n");
    EXPECT_EQ(state.items[0].key, c.key) << c.line;
    EXPECT_EQ(state.items[0].text.Str(), c.text) << c.line;
  }
}

// In a UTF-8 menu file a name or a keyword in another script is kept as
// written (a-z upper-cased), so that it finds its file and the word on the
// screen; one the code page holds, and every other kind of line, is as in
// code page 437. A name never ends inside a character.
TEST_F(MenuLoaderTest, NamesInAnyScriptAreKeptAsWritten) {
  // The name with six two-byte letters after 20 x's takes 32 bytes, so the last letter is dropped
  // to fit 30. The "menü" name fits code page 437 and is stored as its single bytes.
  const LineCase cases[] = {
      {"a=\u0142\u00f3d\u017a.hlp", 'A', "\u0142\u00f3D\u017a.HLP"},
      {"=\u043f\u0435\u0447\u0430\u0442\u044c", 0, "^\u043f\u0435\u0447\u0430\u0442\u044c"},
      {"=\u5370\u5237\u3067\u3059\u306d", 0, "^\u5370\u5237\u3067\u3059"},  // 8 columns
      {"b=men\u00fc.hlp", 'B', "MEN\x81.HLP"},
      {"c=" + std::string(20, 'x') + "\u0436\u0436\u0436\u0436\u0436\u0436", 'C',
       std::string(20, 'X') + "\u0436\u0436\u0436\u0436\u0436"},
      {"#\u0436secret", 0, "#?SECRET"},
  };
  for (const LineCase& c : cases) {
    // The euro sign, which code page 437 lacks, has a line of its own. That line takes slot 0, so
    // the case is found in slot 1.
    Load("\u20ac\r\n" + c.line + "\r\n");
    EXPECT_EQ(state.items[1].key, c.key) << c.line;
    EXPECT_EQ(state.items[1].text.Str(), c.text) << c.line;
  }
}

TEST_F(MenuLoaderTest, CommandItemsAlsoKeepTheirTextAsWritten) {
  Load("L>ls -l ~/Docs\r\nm>Mixed Case ?\r\n");
  EXPECT_EQ(state.items[0].text.Str(), ">LS -L ~/DOCS");
  EXPECT_EQ(state.items[0].command.Str(), ">ls -l ~/Docs");
  EXPECT_EQ(state.items[1].key, 'M');
  EXPECT_EQ(state.items[1].command.Str(), ">Mixed Case ?");
}

TEST_F(MenuLoaderTest, PasswordAndKeywordFlags) {
  Load("=PRINTING\r\n#pass\r\n");
  EXPECT_TRUE(state.hasPassword);
  EXPECT_TRUE(state.hasContextKeywords);
  Load("A=X.HLP\r\n");
  EXPECT_FALSE(state.hasPassword);
  EXPECT_TRUE(state.hasContextKeywords) << "never set back once found";
}

TEST_F(MenuLoaderTest, SettingsLines) {
  Load(
      "FOREGROUND=14\r\nBACKGROUND= "
      "1\r\nhotkey-code=$0832\r\nHOTKEY=CTRL-F9xyz\r\nCOMMAND-DISK=d\r\n"
      "no-alt-x\r\nNO-ALT-D \r\nUSER-LOG\r\nLEFT=5\r\nRIGHT=75\r\nTOP=3\r\nBOTTOM=20\r\n");
  EXPECT_EQ(state.foreground, 14);
  EXPECT_EQ(state.background, 1);
  EXPECT_EQ(state.hotkeyCode, 0x0832);
  EXPECT_EQ(state.hotkeyName.Str(), "CTRL-F9");
  EXPECT_EQ(state.commandDisk, 'd');
  EXPECT_TRUE(state.noAltX);
  EXPECT_FALSE(state.noAltD) << "a trailing blank makes no match";
  EXPECT_TRUE(state.userLog);
  EXPECT_EQ(state.windowLeft, 5);
  EXPECT_EQ(state.windowRight, 75);
  EXPECT_EQ(state.windowTop, 3);
  EXPECT_EQ(state.windowBottom, 20);

  struct NumberCase {
    std::string line;
    int foreground;
  } numbers[] = {
      {"FOREGROUND=7 ", 0}, {"FOREGROUND= 7", 7}, {"FOREGROUND=", 0}, {"FOREGROUND=$F", 15}};
  for (const NumberCase& c : numbers) {
    // A value no case expects, so a 0 afterwards proves that the line stored it: an empty number
    // is written, unlike an empty COMMAND-DISK.
    state.foreground = 99;
    Load(c.line + "\r\n");
    EXPECT_EQ(state.foreground, c.foreground) << c.line;
  }
  Load("HOTKEY-CODE=2097\r\nCOMMAND-DISK=\r\n");
  // 2097 is 0x0831, so a code may be given in decimal or, with "$", in hexadecimal.
  EXPECT_EQ(state.hotkeyCode, 0x0831);
  EXPECT_EQ(state.commandDisk, 'd') << "nothing after the equals sign changes nothing";
}

TEST_F(MenuLoaderTest, OnlyTheFirstFiftyLinesAreRead) {
  std::string lines;
  for (int k = 1; k <= 50; ++k) lines += "{ comment\r\n";
  lines += "Z=LATE.HLP\r\nUSER-LOG\r\n";
  Load(lines);
  for (const MenuItem& item : state.items) EXPECT_EQ(item.key, 0);
  EXPECT_FALSE(state.userLog);

  // Comment and empty lines use up slots as well, which puts A in slot 1 and B in slot 3.
  Load("{\r\nA=FIRST.HLP\r\n\r\nB=THIRD.HLP\r\n");
  EXPECT_EQ(state.items[1].key, 'A') << "line k of the item part is slot k";
  EXPECT_EQ(state.items[3].key, 'B');
}

TEST_F(MenuLoaderTest, ColoursOfThePromptAndOfEveryCell) {
  struct ColourCase {
    uint8_t foreground, background, prompt, screen;
  } cases[] = {{3, 8, 0x38, 0x83}, {14, 1, 0x71, 0x17}, {15, 1, 0x81, 0x18}, {7, 0, 0x70, 0x07}};
  for (const ColourCase& c : cases) {
    state.foreground = c.foreground;
    state.background = c.background;
    // An empty item part still colours the screen. Foreground 7 is kept, while 15 becomes 8 and
    // gives 0x81 and 0x18.
    Load("");
    EXPECT_EQ(state.promptAttribute, c.prompt);
    EXPECT_EQ(pc.memory.AttributeAt(1, 1), c.screen);
    EXPECT_EQ(pc.memory.AttributeAt(25, 80), c.screen);
  }
}

TEST_F(MenuLoaderTest, ClockTimesOfTimedRunLines) {
  struct TimeCase {
    std::string text;
    int time;
  } cases[] = {{"1230", 1230},   {"0800", 800},  {"9:30", 930},  {"2:15", 1415},
               {"7:45", 745},    {"130P", 130},  {"30PM", 1230}, {"12:0", 1320},
               {"1015pm", 2215}, {"1230am", 30}, {"", 0},        {"x", 0}};
  // "12:0" loses its colon and is read as 120, then moved to 1320. "130P" has four characters and
  // returns as 130 before its letter is looked at.
  for (const TimeCase& c : cases) EXPECT_EQ(ParseClockTime(c.text), c.time) << c.text;
  EXPECT_EQ(ParseClockTime("2:15", true), 215) << "no afternoon guess on the 24-hour clock";
}

TEST_F(MenuLoaderTest, TheEarliestTimedRunAfterTheLastOneIsTaken) {
  state.lastRunTime = 1200;
  Load("@1400 backup.bat\r\n@1300 Clean.bat\r\n");
  EXPECT_EQ(state.scheduledTime, 1300);
  EXPECT_EQ(state.scheduledItem.Str(), " Clean.bat") << "columns 6-35 as written";

  // The loader only ever replaces the scheduled time with an earlier one, so without this reset
  // the 1300 from the first load would stay.
  state.scheduledTime = kNoScheduledTime;
  // Now 1300 counts as already run, which leaves 1400 as the next.
  state.lastRunTime = 1300;
  Load("@1400 backup.bat\r\n@1300 Clean.bat\r\n");
  EXPECT_EQ(state.scheduledTime, 1400);

  // Only columns 2-5 are the time: "12:05" is read as "12:0", an afternoon
  // guess, and its last digit stands in the separator column.
  state.scheduledTime = kNoScheduledTime;
  state.lastRunTime = 1200;
  Load("@12:05 lunch.sh\r\n");
  EXPECT_EQ(state.scheduledTime, 1320);
  EXPECT_EQ(state.scheduledItem.Str(), "5 lunch.sh");
}

}  // namespace
}  // namespace tavik::runtime
