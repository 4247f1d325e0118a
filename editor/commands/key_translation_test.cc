// The key translation, the graphics keys and the choice prompts.
#include "editor/commands/key_translation.h"

#include <gtest/gtest.h>

#include "editor/commands/graphics.h"
#include "editor/core/editor_screen.h"
#include "editor/core/editor_test_fixture.h"

namespace tavik::editor {
namespace {

class KeyTranslationTest : public EditorTest {
 protected:
  // Translates one key read as the editing loop reads it.
  uint8_t Translate(uint8_t key, int column = 5) {
    Keys().Key(key);
    return ReadAndTranslate(column);
  }
  uint8_t TranslateExtended(uint8_t scanCode, int column = 5) {
    Keys().Extended(scanCode);
    return ReadAndTranslate(column);
  }
  uint8_t ReadAndTranslate(int column) {
    state.column = column;
    ReadKeyWait(state, platform);
    TranslateKey(state, platform);
    return state.lastKey;
  }
};

TEST_F(KeyTranslationTest, ExtendedKeysBecomeControlCodes) {
  struct Case {
    uint8_t scanCode;
    uint8_t code;
  };
  for (Case c : {Case{scan::kUp, 5}, Case{scan::kDown, 24}, Case{scan::kLeft, 19},
                 Case{scan::kRight, 4}, Case{scan::kPageUp, 18}, Case{scan::kPageDown, 3},
                 Case{scan::kCtrlLeft, 1}, Case{scan::kCtrlRight, 6}, Case{scan::kDelete, 253},
                 Case{scan::kF3, 2}, Case{scan::kF5, 29}, Case{scan::kF6, 22}, Case{scan::kF7, 20},
                 Case{scan::kF9, 25}, Case{scan::kAltF4, 11}}) {
    EXPECT_EQ(TranslateExtended(c.scanCode), c.code) << int(c.scanCode);
    EXPECT_EQ(state.column, 5) << int(c.scanCode);
    EXPECT_FALSE(state.repeatRequest);
  }
}

TEST_F(KeyTranslationTest, KeysWithoutACodeKeepTheCursorInPlace) {
  for (uint8_t scanCode : {scan::kHome, scan::kEnd, scan::kF8, uint8_t{0x10}}) {
    EXPECT_EQ(TranslateExtended(scanCode), 0) << int(scanCode);
    EXPECT_EQ(state.column, 4);
  }
  EXPECT_EQ(TranslateExtended(scan::kHome, 0), 0);
  EXPECT_EQ(state.column, 0);  // never below 0
}

TEST_F(KeyTranslationTest, RepeatAndFindRequests) {
  EXPECT_EQ(TranslateExtended(scan::kCtrlPageUp), 5);
  EXPECT_TRUE(state.repeatRequest);
  state.repeatRequest = false;
  EXPECT_EQ(TranslateExtended(scan::kCtrlPageDown), 24);
  EXPECT_TRUE(state.repeatRequest);

  // At the file prompt the requests are not made.
  EXPECT_EQ(TranslateExtended(scan::kF2), 17);
  EXPECT_EQ(state.findRequest, FindChoice::kNone);
  state.fileName = "MENU.MNU";
  EXPECT_EQ(TranslateExtended(scan::kF2), 17);
  EXPECT_EQ(state.findRequest, FindChoice::kFind);
  EXPECT_EQ(TranslateExtended(scan::kCtrlEnd), 17);
  EXPECT_EQ(state.findRequest, FindChoice::kEraseToEnd);
}

TEST_F(KeyTranslationTest, ToggleKeys) {
  EXPECT_EQ(TranslateExtended(scan::kInsert), 0);
  EXPECT_TRUE(state.insertMode);
  EXPECT_EQ(state.column, 4);

  state.statusName = "MENU.MNU";
  platform.screen.GotoXY(7, 3);
  EXPECT_EQ(Translate(23), 0);  // Ctrl-W
  EXPECT_TRUE(state.wrapMode);
  EXPECT_EQ(Row(25), "MENU.MNU    F1=HELP  ^WrapOn InsOn ^GrphOff");
  EXPECT_EQ(CursorColumn(), 7);
  EXPECT_EQ(CursorRow(), 3);

  EXPECT_EQ(Translate(7), 0);  // Ctrl-G, twice
  EXPECT_TRUE(state.graphicsMode);
  EXPECT_EQ(Translate(7), 0);
  EXPECT_FALSE(state.graphicsMode);
}

TEST_F(KeyTranslationTest, ImmediateFunctionKeys) {
  // F1 without a help file does nothing and gives 0.
  EXPECT_EQ(TranslateExtended(scan::kF1), 0);
  EXPECT_EQ(state.column, 4);
  EXPECT_EQ(TranslateExtended(scan::kAltF1), 0);
  EXPECT_EQ(state.column, 4);
  // F10 while no file is open only gives 0.
  EXPECT_EQ(TranslateExtended(scan::kF10), 0);
  EXPECT_EQ(state.column, 5);
  // F4 answered with 40 sets the margin.
  Keys().Extended(scan::kF4).Type("40\r");
  EXPECT_EQ(ReadAndTranslate(5), 0);
  EXPECT_EQ(state.rightMargin, 40);
  EXPECT_EQ(state.column, 4);
  // Alt-D runs a command.
  Keys().Extended(scan::kAltD).Type("echo hi\r").Key(13);
  EXPECT_EQ(ReadAndTranslate(5), 0);
  ASSERT_EQ(test.interpreter->Runs().size(), 1u);
  EXPECT_EQ(test.interpreter->Runs()[0].request.tail, "/C echo hi");
}

TEST_F(KeyTranslationTest, GraphicsModeTypesLineDrawingCharacters) {
  struct Case {
    uint8_t key;
    uint8_t typed;
  };
  for (Case c :
       {Case{'a', 0xB0},  Case{'z', 0xC9}, Case{'A', 0xCA}, Case{'V', 0xDF}, Case{'7', 0xC9},
        Case{'8', 0xCB},  Case{'9', 0xBB}, Case{'4', 0xCC}, Case{'5', 0xCE}, Case{'6', 0xB9},
        Case{'1', 0xC8},  Case{'2', 0xCA}, Case{'3', 0xBC}, Case{'=', 0xCD}, Case{'"', 0xBA},
        Case{'W', 0xAE},  Case{'X', 0xAF}, Case{'Y', 0xEA}, Case{'Z', 0xFE}, Case{'[', 0xEC},
        Case{'\\', 0xEF}, Case{']', 0xF0}, Case{'0', '0'},  Case{' ', ' '},  Case{'.', '.'},
        Case{13, 13},     Case{0, 0}}) {
    EXPECT_EQ(GraphicsCharacter(c.key), c.typed) << c.key;
  }
  state.graphicsMode = true;
  EXPECT_EQ(Translate('k'), 0xBA);
  EXPECT_EQ(TranslateExtended(scan::kUp), 5);  // two-byte keys pass the mapping
}

TEST_F(KeyTranslationTest, GraphicsModeDrawsADoubleFrame) {
  state.graphicsMode = true;
  SetText({"", "", ""});
  Keys().Type("7=8=9\r4=5=6\r1=2=3");
  Edit();
  EXPECT_EQ(LineAt(1), "\xC9\xCD\xCB\xCD\xBB");
  EXPECT_EQ(LineAt(2), "\xCC\xCD\xCE\xCD\xB9");
  EXPECT_EQ(state.editLine, "\xC8\xCD\xCA\xCD\xBC");
  EXPECT_EQ(Row(1), "\xC9\xCD\xCB\xCD\xBB");
}

class AskChoiceTest : public EditorTest {
 protected:
  uint8_t Ask(std::initializer_list<uint8_t> answers) {
    platform.screen.GotoXY(40, 25);
    return AskChoice(state, platform, answers);
  }
};

TEST_F(AskChoiceTest, AnswersAndTheirEcho) {
  // Other keys are passed over; a lower-case y answers Y and stays shown.
  Keys().Type("qy");
  EXPECT_EQ(Ask({'Y', 'N'}), 'Y');
  EXPECT_EQ(test.memory.CharacterAt(25, 40), 'Y');
  EXPECT_EQ(CursorColumn(), 40);

  // Graphics mode does not touch the answer, and is back on afterwards.
  state.graphicsMode = true;
  Keys().Type("n");
  EXPECT_EQ(Ask({'Y', 'N'}), 'N');
  EXPECT_TRUE(state.graphicsMode);
  state.graphicsMode = false;

  // Ctrl-G at a question of five answers does not turn the next keys into
  // line-drawing characters: they are still read as letters.
  for (bool graphics : {false, true}) {
    state.graphicsMode = graphics;
    Keys().Key(7).Type("y");
    EXPECT_EQ(Ask({'Y', 'N', 13, 28, 27}), 'Y') << graphics;
    EXPECT_EQ(state.graphicsMode, graphics);
  }
  state.graphicsMode = false;

  // A key translated to 0 ends a question with fewer than five answers.
  Keys().Extended(scan::kHome);
  EXPECT_EQ(Ask({'Y', 'N'}), 0);

  // F6 and Ctrl-V give 28.
  Keys().Extended(scan::kF6);
  EXPECT_EQ(Ask({13, 28, 27}), 28);
  Keys().Key(22);
  EXPECT_EQ(Ask({13, 28, 27}), 28);
}

TEST_F(AskChoiceTest, CtrlPTogglesThePrinterEcho) {
  Keys().Key(16).Type("Y");
  platform.screen.GotoXY(40, 25);
  AskChoice(state, watched, {'Y', 'N', 1, 2, 3});
  EXPECT_EQ(state.lastKey, 'Y');
  EXPECT_EQ(watchingClock.shown, std::vector<std::string>{std::string(39, ' ') + "  prntON"});
  EXPECT_TRUE(state.printerEcho);
  EXPECT_TRUE(state.echoChannelOpen);
  EXPECT_EQ(test.clock.Delays(), std::vector<int>{1500});
  // "  prntON" was written and erased; the question still waits at its place.
  EXPECT_EQ(Row(25), std::string(39, ' ') + "Y");
  EXPECT_EQ(CursorColumn(), 40);

  Keys().Key(16).Type("N");
  platform.screen.GotoXY(40, 25);
  AskChoice(state, watched, {'Y', 'N', 1, 2, 3});
  EXPECT_EQ(state.lastKey, 'N');
  EXPECT_FALSE(state.printerEcho);
  EXPECT_EQ(watchingClock.shown.back(), std::string(39, ' ') + " prntOFF");
}

TEST_F(AskChoiceTest, FunctionKeysStillActInsideAQuestion) {
  Keys().Extended(scan::kAltD).Type("dir\r").Key(27).Type("Y");
  EXPECT_EQ(Ask({'Y', 'N', 1, 2, 3}), 'Y');
  EXPECT_EQ(test.interpreter->Runs().size(), 1u);
}

}  // namespace
}  // namespace tavik::editor
