// Start-up: display detection, the file prompt and its name checks, and the
// file loop; also the status row and the screen save.
#include "editor/core/editor_start.h"

#include <gtest/gtest.h>

#include "editor/core/editor_screen.h"
#include "editor/core/editor_test_fixture.h"
#include "platform/dos_error.h"

namespace tavik::editor {
namespace {

using StartTest = EditorTest;

// The same state record goes through all the cases, so the last one, expecting segment 0, also
// proves that StartEditor overwrites the 0xB800 left by the case before.
TEST_F(StartTest, DisplayDetection) {
  struct Case {
    uint16_t egaInfo;
    uint8_t mode;
    uint16_t equipment;
    uint16_t segment;
  };
  // With 0x0060 the video mode decides: 7 and 2 give 0xB000, 3 gives 0xB800. With 0x0068 or 0 the
  // mode stays 3 and the equipment word decides instead: 0x30 gives 0xB000, 0x20 and 0x10 give
  // 0xB800, and 0x00 finds no display.
  for (Case c : {Case{0x0060, 7, 0, 0xB000}, Case{0x0060, 3, 0, 0xB800}, Case{0x0060, 2, 0, 0xB000},
                 Case{0x0068, 3, 0x30, 0xB000}, Case{0, 3, 0x20, 0xB800}, Case{0, 3, 0x10, 0xB800},
                 Case{0, 3, 0x00, 0}}) {
    test.memory.SetBiosWord(kBiosEgaInfo, c.egaInfo);
    test.memory.SetBios(kBiosVideoMode, c.mode);
    test.memory.SetBiosWord(kBiosEquipment, c.equipment);
    StartEditor(state, platform, "");
    EXPECT_EQ(state.videoSegment, c.segment)
        << c.egaInfo << " " << int(c.mode) << " " << c.equipment;
  }
  EXPECT_EQ(state.startDirectory, "C:\\");
  EXPECT_EQ(state.rightMargin, 79);
}

TEST_F(StartTest, WithoutADisplaySegmentTheScreenSaveCopiesNothing) {
  // The fixture has already set the colour segment, so it must be cleared here to reach the case
  // without a display.
  state.videoSegment = 0;
  platform.screen.WriteDirect(1, 1, "before", 7);
  SaveScreen(state, platform);
  platform.screen.WriteDirect(1, 1, "after ", 7);
  RestoreScreen(state, platform);
  EXPECT_EQ(Row(1), "after");
  EXPECT_FALSE(state.screenSave);

  state.videoSegment = kColourSegment;
  // GotoXY takes the column first, WriteDirect the row first: this is column 5, row 6. The cursor
  // moves to the corner before the restore, so finding it here again shows that its place was
  // saved with the text.
  platform.screen.GotoXY(5, 6);
  SaveScreen(state, platform);
  platform.screen.WriteDirect(1, 1, "changed", 7);
  platform.screen.GotoXY(1, 1);
  RestoreScreen(state, platform);
  EXPECT_EQ(Row(1), "after");
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 6);
}

TEST_F(StartTest, StatusRowMessages) {
  // The mark in the last cell shows that a status message leaves column 80 alone, whether it is
  // empty or fills all 79 columns before it.
  platform.screen.WriteDirect(25, 80, "#", 7);
  ShowStatus(state, platform, "");
  EXPECT_EQ(AttributeRow(test.memory, 25).substr(0, 4), "7070");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(test.memory.CharacterAt(25, 80), '#');

  std::string full(79, 'm');
  ShowStatus(state, platform, full);
  EXPECT_EQ(Row(25), full + "#");
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(platform.screen.Attribute(), kNormalAttribute);
  // The mark has to go, or the comparisons of the whole row further down would find a "#" at its
  // end.
  platform.screen.WriteDirect(25, 80, " ", 7);

  // A name or find text typed with Ctrl-P may hold control characters: the
  // message shows them as glyphs and the screen above stays put.
  platform.screen.WriteDirect(1, 1, "top", 7);
  // The text up to the opening quote takes columns 1 to 13, the four control characters 14 to 17
  // and the closing quote 18, so the cursor ends in column 19. A control character that was acted
  // on would move the cursor, scroll the screen or ring the bell.
  ShowStatus(state, platform, "looking for \"\n\r\b\a\"");
  EXPECT_EQ(Row(1), "top");
  EXPECT_EQ(Row(25).substr(0, 13), "looking for \"");
  EXPECT_EQ(test.memory.CharacterAt(25, 14), '\n');
  EXPECT_EQ(test.memory.CharacterAt(25, 17), '\a');
  EXPECT_EQ(CursorColumn(), 19);
  EXPECT_EQ(Bells(), 0u);

  state.statusName = "MENU.MNU";
  ShowStatusLine(state, platform);
  EXPECT_EQ(Row(25), "MENU.MNU    F1=HELP  ^WrapOff InsOff ^GrphOff");

  state.fileName = "MENU.MNU";
  state.currentLine = 25;
  state.column = 1;
  state.insertMode = true;
  platform.screen.GotoXY(1, 1);
  ShowFullStatusLine(state, platform);
  EXPECT_EQ(Row(25), "MENU.MNU  Line 25  Col 1  F1=help  F9=eraseLine  ^WrapOff InsOn ^GrphOff");
  EXPECT_EQ(CursorRow(), 1);
}

// Runs go through the watched platform, so a message that is wiped after its delay can still be
// checked in watchingClock.shown.
class FileLoopTest : public EditorTest {
 protected:
  // Runs the editor until the keys run out; the exit code, or -1. Later
  // runs go on with the same start directory and modes.
  int Run(std::string_view word = "") {
    // Start-up happens on the first run alone; a word passed to a later run is ignored.
    if (!started_) StartEditor(state, watched, word);
    started_ = true;
    // Running out of keys throws out of whatever wait the editor is in, so a test sees the state
    // and screen as they stood at that moment, often in the middle of editing.
    try {
      return RunEditor(state, watched);
    } catch (const ScriptedKeyboard::OutOfKeys&) {
      return -1;
    }
  }

 private:
  bool started_ = false;
};

TEST_F(FileLoopTest, EscAtAnEmptyPromptEnds) {
  Keys().Key(27);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Row(25), "");
}

TEST_F(FileLoopTest, CommandLineNameOpensAtOnceAndOnlyOnce) {
  test.WriteFile("MENU.MNU", "first line\r\n");
  Keys().Key(27).Type("Y");  // leave without saving; then the prompt
  // The -1 matters: the loop came back to the prompt and waited for a key there, instead of
  // opening the command line's name a second time.
  EXPECT_EQ(Run("MENU.MNU"), -1);
  EXPECT_EQ(Row(25), "File to edit (ESC=exit):");
  EXPECT_TRUE(state.fileName.Empty());
  EXPECT_TRUE(state.commandLineName.Empty());
}

TEST_F(FileLoopTest, NamesAndDirectories) {
  test.MakeDirectory("DIR");
  test.WriteFile("FILE.MNU", "root\r\n");
  test.WriteFile("DIR/FILE.MNU", "in dir\r\n");
  struct Case {
    std::string typed;
    std::string firstLine;
    std::string directory;  // current while the file is edited
    std::string fileName;
    std::string nameWithoutDrive;
  };
  // The order counts. The fourth case leaves C:\DIR current, yet the fifth finds the file in the
  // root, so a new run goes back to the start directory first. A drive prefix without a directory
  // stays in fileName and is dropped from nameWithoutDrive.
  for (const Case& c : {Case{"C:\\FILE.MNU", "root", "C:\\", "FILE.MNU", "FILE.MNU"},
                        Case{"\\DIR\\FILE.MNU", "in dir", "C:\\DIR", "FILE.MNU", "FILE.MNU"},
                        Case{"\\FILE.MNU", "root", "C:\\", "FILE.MNU", "FILE.MNU"},
                        Case{"dir/file.mnu", "in dir", "C:\\DIR", "FILE.MNU", "FILE.MNU"},
                        Case{"C:FILE.MNU", "root", "C:\\", "C:FILE.MNU", "FILE.MNU"}}) {
    Keys().Type(c.typed + "\r");
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(LineAt(1), c.firstLine) << c.typed;
    EXPECT_EQ(platform.directories.CurrentDirectoryText(), c.directory) << c.typed;
    EXPECT_EQ(state.fileName, c.fileName);
    EXPECT_EQ(state.nameWithoutDrive, c.nameWithoutDrive);
  }
}

TEST_F(FileLoopTest, InvalidNamesAreRefused) {
  for (std::string name : {"A B.MNU", "A&B", "A+B", "A~B"}) {
    Keys().Type(name + "\r");
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Row(25), "File to edit (ESC=exit):") << name;
    EXPECT_EQ(test.clock.Delays().back(), 3000);
    // By now the prompt has replaced the message, so it is looked up in what the row showed when
    // the delay began.
    EXPECT_EQ(watchingClock.shown.back(), "Invalid file name entered") << name;
  }
  EXPECT_EQ(Bells(), 4u);
}

TEST_F(FileLoopTest, MissingDirectoryAndLongNames) {
  Keys().Type("\\NOWHERE\\X.MNU\r");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(test.clock.Delays().back(), 1000);
  EXPECT_EQ(watchingClock.shown.back(), "no such path");
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(platform.directories.CurrentDirectoryText(), "C:\\");

  test.WriteFile("ABCDEFGHIJKLMN", "cut\r\n");
  // The 17 letters typed are cut to 14, and the file found on the disk is the one with the cut
  // name.
  Keys().Type("\\ABCDEFGHIJKLMNOPQ\r");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(state.fileName, "ABCDEFGHIJKLMN");
  EXPECT_EQ(LineAt(1), "cut");
}

TEST_F(FileLoopTest, AStartDirectoryLongerThanItsFieldStillWorks) {
  std::string deep = "THIS_IS_A_RATHER_LONG_DIRECTORY_NAME\\AND_ANOTHER_ONE_BELOW_IT\\THIRD";
  test.MakeDirectory("THIS_IS_A_RATHER_LONG_DIRECTORY_NAME/AND_ANOTHER_ONE_BELOW_IT/THIRD");
  // This must come before Run, because start-up takes the current directory as the start
  // directory.
  ASSERT_EQ(platform.directories.ChangeDirectory("\\" + deep), 0);
  test.WriteFile("THIS_IS_A_RATHER_LONG_DIRECTORY_NAME/AND_ANOTHER_ONE_BELOW_IT/THIRD/A.MNU",
                 "deep\r\n");
  // A name in the root directory first, refused; then the prompt is back in
  // the start directory.
  Keys().Type("\\X.MNU\r").Type("n").Type("A.MNU\r");
  EXPECT_EQ(Run(), -1);
  // The full path has 70 characters: 3 for the drive and root, then 36, 24 and 5 for the names and
  // 2 separators. The field keeps 62 of them, so going back must rely on startPath.
  EXPECT_EQ(state.startDirectory.Length(), 62u);
  EXPECT_EQ(LineAt(1), "deep");
  EXPECT_EQ(platform.directories.CurrentDirectoryText(), "C:\\" + deep);
}

TEST_F(FileLoopTest, ModesAcrossFiles) {
  test.WriteFile("A.MNU", "a\r\n");
  // Ins, Ctrl-W, Ctrl-G, then leave and open the next file.
  Keys().Type("A.MNU\r").Extended(scan::kInsert).Key(23).Key(7).Key(27).Type("Y").Type("A.MNU\r");
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(state.insertMode);
  EXPECT_FALSE(state.wrapMode);
  EXPECT_FALSE(state.graphicsMode);
}

TEST_F(FileLoopTest, EditTypeAndSave) {
  test.WriteFile("MENU.MNU", "one\r\ntwo\r\n");
  // Insert mode is off, so X replaces the "o" of "one". After F6 the first Y confirms leaving and
  // the second the save.
  Keys().Type("MENU.MNU\rX").Extended(scan::kF6).Type("Y").Type("Y");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(test.ReadFile("MENU.MNU"), "Xne\r\ntwo\r\n");
}

// A disk with no room left: every write is refused as the disk being full
// (the real disk's own full case is tested with the Linux disk).
TEST_F(FileLoopTest, ASaveOnAFullDiskIsRefusedAndEditingGoesOn) {
  std::string old;
  for (int i = 0; i < 292; ++i)
    old += "old line " + std::string(3 - DecimalText(i).size(), '0') + DecimalText(i) + "\r\n";
  test.WriteFile("SMALL/OLD.TXT", old);
  test.disk->Fail(MemoryDisk::Call::kWrite, dos::kDiskFull);

  Keys().Type("SMALL\\OLD.TXT\r").Type(std::string(60, 'X'));
  Keys().Extended(scan::kF6).Type("Y").Type("Y");
  // Refused twice, each refusal standing until a key, the text still there
  // to edit; then left without saving.
  Keys().Key(27).Type("Y").Extended(scan::kF6).Type("Y").Type("Y");
  Keys().Extended(scan::kF1).Key(27).Type("Y");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(test.ReadFile("SMALL/OLD.TXT"), old);
  int refusals = 0;
  for (const std::string& shown : watchingClock.shown)
    refusals += shown == "OLD.TXT cannot be written -- the disk is full";
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(LineAt(1), "Y" + std::string(59, 'X'));
  EXPECT_EQ(Row(25), "File to edit (ESC=exit):");
}

}  // namespace
}  // namespace tavik::editor
