// Files written in UTF-8 by a modern editor, in the real programs: the menus
// show their glyphs, and the editor finds café.txt by the name typed, shows
// it and saves it back byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

TEST(Utf8FilesE2e, TheMenusShowAUtf8MenuFile) {
  TempDirectory dir;
  // The file starts with a UTF-8 byte order mark, which comes before the frame's corner.
  std::string menu =
      "\xEF\xBB\xBF\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2557\r\n"
      "\u2551 Men\u00fc \u2551\r\n\u255a\u2550\u2550\u2550\u2550\u2550\u2550\u255d\r\n";
  // The frame takes three lines, and these 21 blank ones fill the menu up to 24.
  for (int i = 4; i <= 24; ++i) menu += "\r\n";
  dir.Write("MENU.MNU", menu);
  // LC_ALL and LC_CTYPE take precedence over LANG, so they are removed to let C.UTF-8 decide
  // whatever the developer's own locale is.
  TmuxSession tavik({TavikProgram(), "M"},
                    {.workingDirectory = dir.Path(),
                     .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"LANG", "C.UTF-8"}},
                     .unset = {"LC_ALL", "LC_CTYPE"}});
  ASSERT_TRUE(tavik.WaitForText("\u2551 Men\u00fc \u2551"));
  EXPECT_NE(tavik.Screen().find("\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2557"),
            std::string::npos);
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);
}

TEST(Utf8FilesE2e, TheEditorOpensCafeByItsTypedNameAndSavesItAsItCame) {
  TempDirectory dir;
  const std::string text = "\u2554\u2550\u2550\u2557 Caf\u00e9\nPrice: \u20ac5\n";
  dir.Write("caf\u00e9.txt", text);
  TmuxSession editor({TavikedProgram()},
                     {.workingDirectory = dir.Path(),
                      .environment = {{"TAVIK_DRIVE_C", dir.Path()}, {"LANG", "C.UTF-8"}},
                      .unset = {"LC_ALL", "LC_CTYPE"}});
  ASSERT_TRUE(editor.WaitForText("File to edit (ESC=exit):"));
  editor.SendText("caf\u00e9.txt");
  ASSERT_TRUE(editor.WaitForText("File to edit (ESC=exit): caf\u00e9.txt"));
  editor.SendKeys({"Enter"});
  ASSERT_TRUE(editor.WaitForRow(1, "\u2554\u2550\u2550\u2557 Caf\u00e9"));
  EXPECT_EQ(editor.Row(2), "Price: \u20ac5");  // the euro the code page lacks shows as itself
  editor.SendKeys({"F6"});
  ASSERT_TRUE(editor.WaitForText("You want to save this file now?"));
  editor.SendText("y");
  ASSERT_TRUE(editor.WaitForText("Save as CAF\u00e9.TXT?"));
  editor.SendText("y");
  ASSERT_TRUE(editor.WaitForText("File to edit (ESC=exit):"));
  EXPECT_EQ(dir.Read("caf\u00e9.txt"), text);
  EXPECT_FALSE(dir.Read("CAF\u00e9.TXT").has_value());
  editor.SendKeys({"Escape"});
  EXPECT_EQ(editor.WaitForExit(), 0);
}

}  // namespace
}  // namespace tavik::e2e
