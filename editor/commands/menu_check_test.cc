// F8 in the editor: the menu file being edited, checked finding by finding
// on the status row, and a key that does nothing elsewhere.
#include "editor/commands/menu_check.h"

#include "editor/commands/command_test_fixture.h"
#include "editor/commands/key_translation.h"
#include "editor/core/editor_screen.h"
#include "platform/keyboard.h"

namespace tavik::editor {
namespace {

class MenuCheckKeyTest : public CommandTest {
 protected:
  void MenuText() {
    for (int i = 1; i <= 24; ++i) state.lines[static_cast<std::size_t>(i)] = "screen";
    state.lines[25] = "USER-LOG please";
    state.lines[26] = "S=SUB.MNU";
  }
  // The status row after F8 and then `more` keys, when the keys run out.
  std::string StatusAfter(std::initializer_list<uint8_t> more, std::string_view name = "MENU.MNU") {
    Keys().Extended(scan::kF8);
    for (uint8_t extended : more) {
      if (extended == 'x') {
        Keys().Type("x");
      } else {
        Keys().Extended(extended);
      }
    }
    EXPECT_FALSE(Edit(name));
    return Row(25);
  }
};

TEST_F(MenuCheckKeyTest, EachFindingInTurnThenBackToTheText) {
  MenuText();
  EXPECT_EQ(StatusAfter({}),
            "[1/3] 25: ignored: USER-LOG must stand alone on its line, with nothing after it");
  EXPECT_EQ(StatusAfter({scan::kF8}), "[2/3] 26: the sub-menu 'SUB.MNU' is missing");
  EXPECT_EQ(StatusAfter({scan::kF8, scan::kF8, scan::kF8}),
            "[1/3] 25: ignored: USER-LOG must stand alone on its line, with nothing after it")
      << "after the last, the first again";
  // Any other key goes back to editing, and is not typed.
  EXPECT_EQ(StatusAfter({'x'}).rfind("MENU.MNU  Line 1  Col 1", 0), 0u);
  EXPECT_EQ(LineAt(1), "screen");
}

TEST_F(MenuCheckKeyTest, TheTextAsItStandsAndOnlyMenuFiles) {
  MenuText();
  state.lines[25] = "USER-LOG";
  test.WriteFile("SUB.MNU", "sub\r\n");
  EXPECT_EQ(StatusAfter({}), "[1/1] 26: note: the key S is also chosen by Del at a menu");
  EXPECT_EQ(StatusAfter({}, "NOTES.TXT"), "F8 checks menu files (*.MNU, *.I-O) -- press a key");
  state.lines[26].Clear();
  EXPECT_EQ(StatusAfter({}), "MENU.MNU: nothing to tell -- press a key");
}

TEST_F(MenuCheckKeyTest, AtAQuestionF8IsNoAnswerAsBefore) {
  MenuText();
  Keys().Extended(scan::kF8);
  ShowStatus(state, platform, "A question? ");
  EXPECT_EQ(AskChoice(state, platform, {'Y', 'N'}), 0);
  EXPECT_EQ(Row(25), "A question?");
}

}  // namespace
}  // namespace tavik::editor
