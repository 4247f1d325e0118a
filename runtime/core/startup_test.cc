// Start-up: the mode letter, the refusals, the start values and colours read
// from the top menu, and the banner.
#include "runtime/core/startup.h"

#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

class StartupTest : public RuntimeFixture {
 protected:
  // Starts with the word; the exit code, or -1 when it went on to wait for a key.
  int Start(std::string_view word) {
    // StartTavik does not return: the test platform turns both a program end and a missing key
    // into exceptions, so one of the two handlers gives the result.
    try {
      StartTavik(state, platform, word);
    } catch (const ProgramEnded& ended) {
      return ended.code;
    } catch (const ScriptedKeyboard::OutOfKeys&) {
      return -1;
    }
  }
};

TEST_F(StartupTest, TheModeLetter) {
  pc.WriteFile("MENU.MNU", MenuFile(""));
  struct LetterCase {
    std::string word;
    // Just the first character counts, in either case: "Menu" starts like "m", while "-M" is
    // refused for its dash. "h" and "HELP" are valid letters that give 1 here because no HELP.MNU
    // was written.
    int code;
  } cases[] = {{"", 1}, {"X", 1}, {"-M", 1}, {"m", -1}, {"Menu", -1}, {"h", 1}, {"HELP", 1}};
  for (const LetterCase& c : cases) EXPECT_EQ(Start(c.word), c.code) << c.word;
}

TEST_F(StartupTest, TheSyntaxText) {
  EXPECT_EQ(Start("X"), 1);
  // FatalMessage cuts the whole text, not each line, to 79 characters. Both lines and the line end
  // between them take 32 + 2 + 32 = 66, so nothing is lost.
  EXPECT_EQ(ScreenText(pc.memory),
            "SYNTAX:  \"TAVIK H\" = Help system\n"
            "         \"TAVIK M\" = Menu system\n");
}

TEST_F(StartupTest, AMissingTopMenu) {
  EXPECT_EQ(Start("M"), 1);
  EXPECT_EQ(ScreenText(pc.memory), "MENU.MNU not present\n");
  // The second start reuses the state record: the letter sets currentMenu anew, and the refusal
  // clears the first message from the screen.
  EXPECT_EQ(Start("H"), 1);
  EXPECT_EQ(ScreenText(pc.memory), "HELP.MNU not present\n");
}

TEST_F(StartupTest, HelpModeCannotInstallWithoutAResidentManager) {
  // The file must exist, or the start would end earlier with the same exit code 1 and the "not
  // present" message.
  pc.WriteFile("HELP.MNU", MenuFile(""));
  EXPECT_EQ(Start("H"), 1);
  EXPECT_EQ(ScreenText(pc.memory), "  Can't install TAVIK\n");
}

TEST_F(StartupTest, SettingsOfTheFirst24LinesAreNotRead) {
  pc.WriteFile("MENU.MNU",
               "USER-LOG\r\nFOREGROUND=14\r\n" + MenuFile("BACKGROUND=1\r\nA=A.HLP\r\n", 22));
  Start("M");
  EXPECT_FALSE(state.userLog);
  EXPECT_EQ(state.foreground, 3);
  EXPECT_EQ(state.background, 1);
  EXPECT_EQ(state.items[1].key, 'A');
  EXPECT_EQ(state.userLevel, 100);
  // The time is hour * 100 + minute: 13:45 on the test clock gives 1345.
  EXPECT_EQ(state.nowTime, 1345);
  EXPECT_EQ(state.homeDirectory, "C:\\");
}

TEST_F(StartupTest, InitMenuSystemPutsEveryStartValueBack) {
  // The menu holds no settings, so the values checked below come from the reset and not from the
  // file.
  pc.WriteFile("MENU.MNU", MenuFile(""));
  state.noAltX = state.noAltD = state.userLog = true;
  state.userLevel = 5;
  state.typedPassword = "OLD";
  state.searchWord = "WORD";
  state.nowTime = state.lastRunTime = 1;
  state.scheduledItem = ">JOB";
  state.scheduledTime = 1200;
  state.twentyFourHourClock = true;
  state.enteredSubMenu = state.viewerActive = state.hasContextKeywords = true;
  state.foreground = state.background = 1;
  state.menuStack[3] = "X.MNU";
  state.menuDepth = 4;
  InitMenuSystem(state, platform);
  EXPECT_FALSE(state.noAltX || state.noAltD || state.userLog);
  EXPECT_EQ(state.userLevel, 100);
  EXPECT_TRUE(state.typedPassword.Empty() && state.searchWord.Empty());
  EXPECT_EQ(state.nowTime, 1345);
  EXPECT_EQ(state.lastRunTime, 1345);
  EXPECT_EQ(state.scheduledItem.Str(), "> ");
  EXPECT_EQ(state.scheduledTime, kNoScheduledTime);
  EXPECT_FALSE(state.twentyFourHourClock) << "the clock texts start in the 12-hour form";
  EXPECT_FALSE(state.enteredSubMenu || state.viewerActive || state.hasContextKeywords);
  EXPECT_EQ(state.foreground, 3);
  EXPECT_EQ(state.background, 8);
  EXPECT_TRUE(state.menuStack[3].Empty());
  EXPECT_EQ(state.menuDepth, 0);
}

TEST_F(StartupTest, BannerThenTheMenu) {
  pc.WriteFile("MENU.MNU", MenuFile(""));
  pc.keyboard.Wait(3000);  // the banner's wait passes first
  Start("M");
  EXPECT_EQ(pc.clock.Delays().front(), 3000);
  EXPECT_EQ(Row(1), "row 1") << "the menu replaced the banner";
  EXPECT_EQ(ScreenText(pc.memory).substr(0, 9), "row 1\nrow");
}

TEST(StartupBannerTest, BannerRows) {
  TestPlatform pc;
  RuntimeState state(pc.Services());
  pc.WriteFile("MENU.MNU", "");
  try {
    StartTavik(state, pc.Services(), "M");
  } catch (const ScriptedKeyboard::OutOfKeys&) {
  }
  // The menus saved the banner screen before drawing over it.
  std::string banner;
  // A saved cell is two bytes, the character and then its attribute, so the text lies at the even
  // offsets.
  for (std::size_t i = 0; i < 80; ++i) banner += static_cast<char>(state.screenSave[i * 2]);
  while (!banner.empty() && banner.back() == ' ') banner.pop_back();
  // The name padded to 9 and the 47 characters of version text make 56; right-aligned to 73 they
  // start after 17 blanks.
  EXPECT_EQ(banner.find("TAVIK    (TM) Version 1.0"), 17u) << banner;
  EXPECT_EQ(banner.find("Copyright"), 43u) << "the first notice from column 44";
  // The 31 characters of the notice, from offset 43, end at 74 and cover the rest of the title,
  // which ended at 73.
  EXPECT_EQ(banner.size(), 74u);
  std::string row4;
  for (std::size_t i = 0; i < 80; ++i)
    row4 += static_cast<char>(state.screenSave[(3 * 80 + i) * 2]);
  EXPECT_EQ(row4.substr(0, 53), std::string(25, ' ') + "Press ALT-F1 for information");
}

TEST(StartupMonochromeTest, StartColoursAreGreyOnBlack) {
  TestPlatform pc(/*monochrome=*/true);
  RuntimeState state(pc.Services());
  // The 24 bare line feeds are the skipped screen lines. Both colours are read, then replaced,
  // because the video mode is checked after the file is loaded.
  pc.WriteFile("MENU.MNU", std::string(24, '\n') + "FOREGROUND=14\r\nBACKGROUND=1\r\n");
  state.currentMenu = "MENU.MNU";
  InitMenuSystem(state, pc.Services());
  EXPECT_EQ(state.foreground, 7);
  EXPECT_EQ(state.background, 0);
}

}  // namespace
}  // namespace tavik::runtime
