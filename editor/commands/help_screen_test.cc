// The help screen and its file lists, and the help files E1.HLP and E2.HLP.
#include "editor/commands/help_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/commands/command_test_fixture.h"
#include "editor/core/editor_screen.h"

namespace tavik::editor {
namespace {

class FileListTest : public CommandTest {
 protected:
  std::string List(std::string_view mask) {
    platform.screen.ClearWindow();
    ListFiles(state, platform, mask);
    return ScreenText(test.memory);
  }
};

TEST_F(FileListTest, EntriesAreNamesWithoutExtensionPaddedToNine) {
  test.WriteFile("HELPFILE.MNU", "");
  EXPECT_EQ(List("*.MNU"), "\nHELPFILE\n");
  EXPECT_EQ(ScreenRow(test.memory, 2).size(), 8u);
  // The padding shows before the next entry.
  test.WriteFile("MENU.MNU", "");
  std::string two = List("*.mnu");
  EXPECT_TRUE(two == "\nHELPFILE   MENU\n" || two == "\nMENU       HELPFILE\n") << two;
  // Written cell by cell: MENU and five blanks, then the two between entries.
  EXPECT_EQ(CursorColumn(), 21);
}

TEST_F(FileListTest, AMaskEndingInAStarShowsTheExtension) {
  test.WriteFile("MENU.MNU", "");
  EXPECT_EQ(List("*.*"), "\nMENU.MNU\n");
  EXPECT_EQ(List(""), "\nMENU.MNU\n");
  test.MakeDirectory("SUB");
  test.WriteFile("SUB/IN.BAT", "");
  EXPECT_EQ(List("SUB\\"), "\nIN.BAT\n");
}

TEST_F(FileListTest, SevenEntriesARow) {
  for (char c = 'A'; c <= 'H'; ++c) test.WriteFile(std::string(1, c) + ".BAT", "");
  // Directories and hidden files are not listed.
  test.MakeDirectory("DIR.BAT");
  test.WriteFile(".HIDDEN.BAT", "");
  test.WriteFile("OTHER.TXT", "");
  List("*.BAT");
  std::string first = ScreenRow(test.memory, 2);
  std::string second = ScreenRow(test.memory, 3);
  EXPECT_EQ(first.size(), 67u)
      << first;  // six entries of 9 with their gaps of 2, then the seventh name
  EXPECT_EQ(second.size(), 1u) << second;
  std::string letters;
  for (std::size_t i = 0; i < first.size(); i += 11) letters += first[i];
  letters += second;
  std::sort(letters.begin(), letters.end());
  EXPECT_EQ(letters, "ABCDEFGH");
  EXPECT_EQ(ScreenRow(test.memory, 4), "");
}

class HelpScreenTest : public CommandTest {};

TEST_F(HelpScreenTest, SummarisesTheKeysAndListsMenuAndBatchFiles) {
  test.WriteFile("MENU.MNU", "");
  test.WriteFile("GO.BAT", "");
  platform.screen.WriteDirect(20, 1, "old text", kNormalAttribute);
  ShowHelpScreen(state, platform);
  EXPECT_EQ(ScreenRow(test.memory, 1).size(), 66u);
  EXPECT_NE(ScreenRow(test.memory, 1).find("TAVIK"), std::string::npos);
  EXPECT_EQ(ScreenRow(test.memory, 2).size(), 55u);
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4),
            "   F1 = Help in creating menus & screens           F6 = save file being edited");
  EXPECT_EQ(AttributeRow(test.memory, 4).substr(0, 12), "878787878707");
  EXPECT_EQ(test.memory.AttributeAt(4, 7), 0x07);
  EXPECT_EQ(Row(6),
            "ALT-D = enter DOS command, such as \"DIR *.MNU\" (to display all the menu files)");
  EXPECT_EQ(Row(7),
            "To have full on-line documentation,  load  \"TAVIK H\"  before using this editor");
  EXPECT_EQ(Row(8), "");
  EXPECT_EQ(Row(11), "be displayed when you press F1.");
  EXPECT_EQ(Row(14),
            "insert mode (by pressing the \"Ins\" key) in order to enter any more characters.");
  EXPECT_EQ(Row(15), "");
  EXPECT_EQ(Row(16), "\".MNU\" FILES:");
  EXPECT_EQ(test.memory.AttributeAt(16, 1), 0x0F);
  EXPECT_EQ(Row(17), "MENU");
  EXPECT_EQ(test.memory.AttributeAt(17, 1), 0x07);
  EXPECT_EQ(Row(18), "");
  EXPECT_EQ(Row(19), "\".BAT\" FILES:");
  EXPECT_EQ(Row(20), "GO");
  EXPECT_EQ(CursorRow(), 20);
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(platform.screen.Attribute(), 0x07);
}

TEST_F(HelpScreenTest, WithoutMatchingFilesTheHeadingsStandAlone) {
  ShowHelpScreen(state, platform);
  EXPECT_EQ(Row(16), "\".MNU\" FILES:");
  EXPECT_EQ(Row(17), "");
  EXPECT_EQ(Row(18), "\".BAT\" FILES:");
}

class HelpFileTest : public CommandTest {
 protected:
  void WriteHelpFiles(std::string_view directory = "") {
    test.WriteFile(std::string(directory) + "E1.HLP", "Editing help\r\nsecond line\r\n");
    test.WriteFile(std::string(directory) + "E2.HLP", "Graphics keys\r\n");
  }
  // The first row of what F1 shows while it waits for a key after `keys`.
  std::string ShownAfter(std::string_view keys) {
    Keys().Type(keys);
    EXPECT_THROW(ShowHelpFile(state, platform), ScriptedKeyboard::OutOfKeys);
    return Row(1);
  }
};

TEST_F(HelpFileTest, ShowsTheFileUntilOneOfItsKeys) {
  WriteHelpFiles();
  SetText({"text"});
  PutCursor(1, 4);
  std::string before = ScreenDump(test.memory);
  // Other keys do not end the wait.
  EXPECT_EQ(ShownAfter("x\x1B"), "Editing help");
  EXPECT_EQ(Row(2), "second line");
  EXPECT_EQ(Row(25), "To continue, press <\xC4\xD9");

  std::vector<std::string> endings = {"\r", ";", "h", std::string("\0\x3B", 2),
                                      std::string("\0\x68", 2)};
  for (const std::string& end : endings) {
    // The earlier showing was cut off mid-wait; restore its screen first.
    if (state.screenSave) RestoreScreen(state, platform);
    PutCursor(1, 4);
    Keys().Type(end);
    ShowHelpFile(state, platform);
    EXPECT_TRUE(Keys().Empty());
    EXPECT_EQ(ScreenDump(test.memory), before);
    EXPECT_EQ(CursorColumn(), 4);
    EXPECT_EQ(state.column, 3);
    EXPECT_EQ(state.lastKey, 0);
    EXPECT_FALSE(state.helpFileOpen);
  }
}

TEST_F(HelpFileTest, GraphicsModeShowsTheSecondFileAndCtrlGSwitches) {
  WriteHelpFiles();
  state.graphicsMode = true;
  EXPECT_EQ(ShownAfter(""), "Graphics keys");
  EXPECT_EQ(ShownAfter("\x07"), "Editing help");
  EXPECT_FALSE(state.graphicsMode);
  // Leaving with Enter keeps the mode the last file was shown for.
  state.graphicsMode = true;
  state.column = 4;
  Keys().Type("\x07\r");
  ShowHelpFile(state, platform);
  EXPECT_FALSE(state.graphicsMode);
  EXPECT_TRUE(Keys().Empty());
  // Two files shown, and still only the one off the column for the cursor to stay.
  EXPECT_EQ(state.column, 3);
}

TEST_F(HelpFileTest, TheInstalledFilesServeWhenTheCurrentDirectoryHasNone) {
  WriteHelpFiles("DATA/");
  state.helpDirectory = "C:\\DATA";
  EXPECT_EQ(ShownAfter(""), "Editing help");
  // The current directory comes first.
  test.WriteFile("E1.HLP", "local help\r\n");
  EXPECT_EQ(ShownAfter(""), "local help");
}

TEST_F(HelpFileTest, AMissingFileShowsNothing) {
  SetText({"text"});
  PutCursor(1, 4);
  std::string before = ScreenDump(test.memory);
  state.lastKey = 0x3B;
  Keys().Type("\r");
  ShowHelpFile(state, platform);
  EXPECT_EQ(state.lastKey, 0);
  EXPECT_EQ(Keys().Remaining(), 1u);
  EXPECT_EQ(ScreenDump(test.memory), before);
  EXPECT_EQ(state.column, 4);  // the key translation takes the one off
}

}  // namespace
}  // namespace tavik::editor
