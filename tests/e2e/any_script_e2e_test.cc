// Help screens and files in any script in a real terminal (tmux): Polish,
// Russian, Greek and Japanese, with wide characters and combining accents
// (not the dakuten mark U+3099: libvterm, which checks every frame here,
// gives it two columns, as neither tmux nor xterm does),
// shown as written at 80x25 and 80x24 while paging, scrolling and searching
// for a word typed in UTF-8; and the editor writing such a file back as it
// came, an edit keeping the characters not changed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

const std::vector<std::string> kLines = {
    "Zażółć gęślą jaźń — łódź, ręka",
    "Съешь же ещё этих мягких французских булок",
    "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία",
    "日本語のテキスト: が ぱ — 終わり To\u0304kyo\u0304 e\u0301",
    "e\u0301 combining, then 中 and 😀 emoji|",
};

// Line n (from 1) of the help screen.
std::string LineOf(int n) {
  return std::to_string(n) + " " + kLines[static_cast<std::size_t>(n - 1) % kLines.size()];
}

class AnyScriptE2e : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string menu = "\u041c\u0435\u043d\u044e \u2014 \u65e5\u672c\u8a9e\r\n";
    for (int row = 2; row <= 24; ++row) menu += "\r\n";
    menu += "W=WORLD.HLP\r\n";
    dir.Write("MENU.MNU", menu);
    std::string text;
    for (int n = 1; n <= 60; ++n) text += LineOf(n) + "\r\n";
    dir.Write("WORLD.HLP", text);
  }
  // The rows of the text area the terminal shows, as they should read when
  // line `top` is on the first text row.
  ::testing::AssertionResult ShowsFrom(TmuxSession& s, int top, int rows) {
    for (int row = 1; row <= rows; ++row) {
      std::string expected = top + row - 1 <= 60 ? LineOf(top + row - 1) : "";
      auto shown = s.WaitForRow(row, expected, milliseconds(3000));
      if (!shown) return shown << " (row " << row << ", top line " << top << ")";
    }
    return ::testing::AssertionSuccess();
  }
  TempDirectory dir;
};

TEST_P(AnyScriptE2e, HelpScreensShowAsWrittenPagingScrollingAndSearching) {
  const int rows = GetParam();
  // At 80x24 the viewer's pages are the 23 rows the terminal shows above
  // the prompt line.
  const int textRows = rows == 25 ? 24 : 23;
  TmuxSession s({TavikProgram(), "M"}, {.workingDirectory = dir.Path(),
                                        .environment = {{"TAVIK_DRIVE_C", dir.Path()}},
                                        .rows = rows});
  ASSERT_TRUE(s.WaitForRow(1, "\u041c\u0435\u043d\u044e \u2014 \u65e5\u672c\u8a9e"));
  s.SendText("w");
  int top = 1;
  ASSERT_TRUE(ShowsFrom(s, top, textRows));
  s.SendKeys({"NPage"});
  top += textRows;
  ASSERT_TRUE(ShowsFrom(s, top, textRows));
  s.SendKeys({"Down"});
  ++top;
  ASSERT_TRUE(ShowsFrom(s, top, textRows));
  s.SendKeys({"Up"});
  --top;
  ASSERT_TRUE(ShowsFrom(s, top, textRows));
  s.SendKeys({"PPage"});
  top -= textRows;
  ASSERT_TRUE(ShowsFrom(s, top, textRows));
  // A word typed in UTF-8 is found, and marked where it stands.
  s.SendKeys({"C-f"});
  ASSERT_TRUE(s.WaitForText("Word to find:"));
  s.SendText("ψυχοφθόρα");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("ESC = RETURN TO MENU"));
  // From the first page the search starts at the top: line 3 is found and
  // left on the bottom row of the page, the word marked.
  ASSERT_TRUE(s.WaitForRow(textRows, LineOf(3)));
  std::set<int> marked = s.ColoursAt("ψυχοφθόρα");
  std::set<int> plain = s.ColoursAt("Ξεσκεπάζω");
  EXPECT_NE(marked, plain);
  EXPECT_NE(marked, std::set<int>{-1});
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForRow(1, "\u041c\u0435\u043d\u044e \u2014 \u65e5\u672c\u8a9e"));
  s.SendKeys({"M-x"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AnyScriptE2e, ::testing::Values(25, 24),
                         [](const ::testing::TestParamInfo<int>& size) {
                           return "Rows" + std::to_string(size.param);
                         });

// F6, saved under its name, and out of the editor.
void SaveAndLeave(TmuxSession& s) {
  s.SendKeys({"F6"});
  ASSERT_TRUE(s.WaitForText("save this file now?"));
  s.SendText("y");
  ASSERT_TRUE(s.WaitForText("Save as Q.TXT?"));
  s.SendText("y");
  ASSERT_TRUE(s.WaitForText("File to edit (ESC=exit):"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

// The editor in a terminal: a UTF-8 file shows its characters, a plain load
// and save writes it back byte for byte, and an edit keeps what it did not touch.
TEST(AnyScriptEditorE2e, AUtf8FileComesBackAsItCame) {
  TempDirectory dir;
  const std::string file =
      "\u0141\u00f3d\u017a i \u20ac\n\u65e5\u672c\u8a9e \u4e2d\u0301\n?\n\u20ac\n";
  dir.Write("Q.TXT", file);
  {
    TmuxSession s({TavikedProgram(), "Q.TXT"},
                  {.workingDirectory = dir.Path(), .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
    ASSERT_TRUE(s.WaitForRow(1, "\u0141\u00f3d\u017a i \u20ac"));
    EXPECT_EQ(s.Row(2), "\u65e5\u672c\u8a9e \u4e2d\u0301");
    SaveAndLeave(s);
  }
  EXPECT_EQ(dir.Read("Q.TXT"), file);
  {
    TmuxSession s({TavikedProgram(), "Q.TXT"},
                  {.workingDirectory = dir.Path(), .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
    ASSERT_TRUE(s.WaitForRow(1, "\u0141\u00f3d\u017a i \u20ac"));
    // Typed over (the editor starts in overwrite mode): the o-acute on line
    // 1, and on line 2 the wide character with its combining mark, whole;
    // the cursor steps over the wide characters' halves.
    s.SendKeys({"Right", "x", "Down", "Right", "Right", "Right", "!"});
    ASSERT_TRUE(s.WaitForRow(2, "\u65e5\u672c\u8a9e !"));
    EXPECT_EQ(s.Row(1), "\u0141xd\u017a i \u20ac");
    SaveAndLeave(s);
  }
  EXPECT_EQ(dir.Read("Q.TXT"), "\u0141xd\u017a i \u20ac\n\u65e5\u672c\u8a9e !\n?\n\u20ac\n");
}

}  // namespace
}  // namespace tavik::e2e
