// The prompt line: the padded text in the prompt colours with the cursor after
// it, the status texts of each mode and menu, and the blanks that clear the
// rest of a row without leaving the menu window.
#include "runtime/core/prompt_line.h"

#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

class PromptLineTest : public RuntimeFixture {
 protected:
  void Window(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    state.windowLeft = left;
    state.windowTop = top;
    state.windowRight = right;
    state.windowBottom = bottom;
    UseMenuWindow(state, platform);
  }
};

TEST_F(PromptLineTest, ThePromptIsPaddedToTheWindowLessOneColumn) {
  struct PromptCase {
    uint8_t left, top, right, bottom;
  } windows[] = {{1, 1, 80, 25}, {5, 3, 75, 20}};
  for (const PromptCase& w : windows) {
    platform.screen.WriteDirect(w.bottom, 1, std::string(80, '.'), 0x07);
    state.promptAttribute = 0x71;
    Window(w.left, w.top, w.right, w.bottom);
    ShowPrompt(state, platform, " File Name: ");
    std::string expected = std::string(w.left - 1u, '.') +
                           " File Name:" + std::string(w.right - w.left - 11u, ' ') +
                           std::string(81u - w.right, '.');
    EXPECT_EQ(Row(w.bottom), expected) << "the window's last column stays";
    EXPECT_EQ(pc.memory.AttributeAt(w.bottom, w.left), 0x71);
    EXPECT_EQ(pc.memory.AttributeAt(w.bottom, w.right - 1), 0x71);
    EXPECT_EQ(pc.memory.AttributeAt(w.bottom, w.right), 0x07);
    EXPECT_EQ(platform.screen.WhereX(), 13) << "just after the text";
    EXPECT_EQ(platform.screen.WhereY(), w.bottom - w.top + 1);
  }
}

TEST_F(PromptLineTest, StatusTextOfEachModeAndMenu) {
  struct StatusCase {
    bool menuMode;
    std::string menu;
    std::string status;
  } cases[] = {
      {true, "MENU.MNU", ""},
      {true, "SUB.MNU", " ESC = PRIOR MENU"},
      {false, "MENU.MNU", " ESC = QUIT TAVIK HELP"},
      {false, "SUB.MNU", " ESC = PRIOR MENU"},
  };
  for (const StatusCase& c : cases) {
    state.menuMode = c.menuMode;
    state.currentMenu = MenuName::Cut(c.menu);
    ShowMenuStatus(state, platform);
    EXPECT_EQ(Row(25), c.status) << c.menu << c.menuMode;
    EXPECT_EQ(platform.screen.WhereX(), 80) << "after the padding";
  }
}

TEST_F(PromptLineTest, ClearingTheRestOfTheRowStaysInsideTheWindow) {
  struct ClearCase {
    uint8_t left, right;
    int x;
    int lastBlank;  // screen column
  } cases[] = {{1, 80, 1, 78}, {1, 80, 40, 78}, {5, 75, 1, 73}, {5, 75, 60, 73}, {5, 75, 70, 0}};
  for (const ClearCase& c : cases) {
    for (int row = 1; row <= 25; ++row)
      platform.screen.WriteDirect(row, 1, std::string(80, static_cast<char>('a' + row % 26)), 0x07);
    std::string before = ScreenText(pc.memory);
    Window(c.left, 3, c.right, 20);
    platform.screen.GotoXY(c.x, 18);
    ClearLineRest(state, platform);
    EXPECT_EQ(platform.screen.WhereX(), c.x);
    EXPECT_EQ(platform.screen.WhereY(), 18);
    std::string expected = before;
    std::size_t rowStart = 19u * 81u;
    for (int column = c.left + c.x - 1; column <= c.lastBlank; ++column)
      expected[rowStart + static_cast<std::size_t>(column) - 1] = ' ';
    EXPECT_EQ(ScreenText(pc.memory), expected)
        << "x " << c.x << " in " << +c.left << ".." << +c.right;
  }
}

TEST_F(PromptLineTest, ClearingTheRestOfTheRowInAWindowTheScreenCannotHold) {
  // RIGHT=120 is not applied: the text window stays the whole screen, and
  // blanks counted from the stored numbers would run past its right edge.
  for (int row = 1; row <= 25; ++row)
    platform.screen.WriteDirect(row, 1, "row " + std::to_string(row), 0x07);
  Window(1, 1, 120, 25);
  ASSERT_EQ(platform.screen.WindowRight(), 80);
  platform.screen.GotoXY(1, 25);
  ClearLineRest(state, platform);
  EXPECT_EQ(Row(1), "row 1") << "the screen scrolled";
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(platform.screen.WhereX(), 1);
  EXPECT_EQ(platform.screen.WhereY(), 25);
}

TEST_F(PromptLineTest, APromptLongerThanTheWindowIsTakenAwayByTheNextOne) {
  // A menu window 21 columns wide: the pause prompt runs on past its edge. The
  // next, shorter prompt puts back what was there when the menus began, but
  // only while the long one still shows as it was written.
  for (int row = 1; row <= 25; ++row)
    platform.screen.WriteDirect(row, 1, std::string(80, static_cast<char>('a' + row)), 0x07);
  platform.screen.SaveRectangle(1, 1, 80, 25, state.screenSave);
  std::string before = Row(12);
  Window(30, 5, 50, 12);
  std::string pause = " To continue with TAVIK, press a key...";
  ShowPrompt(state, platform, pause);
  EXPECT_EQ(Row(12).substr(29, pause.size()), pause);
  ShowMenuStatus(state, platform);
  EXPECT_EQ(Row(12).substr(49), " " + before.substr(50)) << "the window's last column blank";
  EXPECT_EQ(pc.memory.AttributeAt(12, 51), 0x07);
  EXPECT_EQ(pc.memory.AttributeAt(12, 49), state.promptAttribute);

  // A menu drawn meanwhile recolours the screen; those colours stay.
  ShowPrompt(state, platform, pause);
  platform.screen.ChangeAttributes(1, 1, 2000, 0x17);
  ShowMenuStatus(state, platform);
  EXPECT_EQ(Row(12).substr(49), " " + before.substr(50));
  EXPECT_EQ(pc.memory.AttributeAt(12, 51), 0x17);

  ShowPrompt(state, platform, pause);
  platform.screen.WriteDirect(12, 60, "other", 0x1E);  // written over by something else
  ShowPrompt(state, platform, " Password: ");
  EXPECT_EQ(Row(12).substr(49),
            " " + pause.substr(21, 9) + "other" + pause.substr(35) + before.substr(68));
}

}  // namespace
}  // namespace tavik::runtime
