// The viewer in a real terminal: lines scrolled in one at a time (the frames
// move the rows with a scroll region), paging back from a short last page,
// and a long search, all shown as reading the file from its top would.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

// A line of the test file: its number, then text that differs from line to line.
std::string LineText(int n) {
  std::string text = "t" + std::to_string(n) + " ";
  while (text.size() < 40 + static_cast<std::size_t>(n % 35))
    text += static_cast<char>('a' + (text.size() * 7 + static_cast<std::size_t>(n)) % 26);
  return text;
}

// Rows 1-24 as the lines from..to would show them, then blank rows.
std::string Area(int from, int to) {
  std::string rows;
  for (int n = from; n <= to; ++n) rows += LineText(n) + "\n";
  for (int n = to - from + 1; n < 24; ++n) rows += "\n";
  return rows;
}

class ViewerE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string menu = "Viewer menu\r\n";
    for (int row = 2; row <= 24; ++row) menu += "\r\n";
    menu += "S=SHORT.TXT\r\nL=LONG.TXT\r\n";
    dir.Write("MENU.MNU", menu);
    std::string lines;
    for (int n = 1; n <= 30; ++n) lines += LineText(n) + "\r\n";
    dir.Write("SHORT.TXT", lines);
    lines.clear();
    for (int n = 1; n <= 30000; ++n) lines += LineText(n) + (n == 25000 ? " needle" : "") + "\r\n";
    dir.Write("LONG.TXT", lines);
    session = std::make_unique<TmuxSession>(
        std::vector<std::string>{TavikProgram(), "M"},
        SessionOptions{.workingDirectory = dir.Path(),
                       .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
    ASSERT_TRUE(session->WaitForRow(1, "Viewer menu"));
  }

  // Rows 1-24 of the terminal.
  std::string TextArea() const {
    std::string screen = session->Screen();
    std::string rows;
    std::size_t at = 0;
    for (int row = 1; row <= 24 && at <= screen.size(); ++row) {
      std::size_t end = screen.find('\n', at);
      if (end == std::string::npos) end = screen.size();
      rows += screen.substr(at, end - at) + "\n";
      at = end + 1;
    }
    return rows;
  }
  // Polls until rows 1-24 are `expected`; fails showing what they were.
  ::testing::AssertionResult ShowsArea(const std::string& expected) const {
    auto deadline = std::chrono::steady_clock::now() + kDefaultLimit;
    std::string shown;
    while (std::chrono::steady_clock::now() < deadline) {
      shown = TextArea();
      if (shown == expected) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionFailure() << "rows 1-24 are\n" << shown << "not\n" << expected;
  }

  TempDirectory dir;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(ViewerE2e, ScrollingLineByLineShowsTheRightRows) {
  session->SendKeys({"l"});
  ASSERT_TRUE(ShowsArea(Area(1, 24)));
  for (int top = 2; top <= 5; ++top) {
    session->SendKeys({"Down"});
    ASSERT_TRUE(ShowsArea(Area(top, top + 23)));
  }
  session->SendKeys({"Up"});
  ASSERT_TRUE(ShowsArea(Area(4, 27)));
  session->SendKeys({"Down", "Down", "Up", "Up", "Up"});
  ASSERT_TRUE(ShowsArea(Area(3, 26)));
  session->SendKeys({"PageDown"});
  ASSERT_TRUE(ShowsArea(Area(27, 50)));
  session->SendKeys({"Up"});
  ASSERT_TRUE(ShowsArea(Area(26, 49)));
  EXPECT_TRUE(session->WaitForText(" ESC = RETURN TO MENU"));
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForRow(1, "Viewer menu"));
  session->SendKeys({"M-x"});
  EXPECT_EQ(session->WaitForExit(), 0);
}

TEST_F(ViewerE2e, BackFromAShortLastPage) {
  session->SendKeys({"s"});
  ASSERT_TRUE(ShowsArea(Area(1, 24)));
  session->SendKeys({"PageDown"});
  ASSERT_TRUE(ShowsArea(Area(25, 30)));
  session->SendKeys({"Up"});
  ASSERT_TRUE(ShowsArea(Area(24, 30)));
  session->SendKeys({"Down", "PageUp"});
  ASSERT_TRUE(ShowsArea(Area(1, 24)));
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForRow(1, "Viewer menu"));
}

TEST_F(ViewerE2e, ASearchDeepInTheFileThenPagingBack) {
  session->SendKeys({"l"});
  ASSERT_TRUE(ShowsArea(Area(1, 24)));
  session->SendKeys({"C-f"});
  ASSERT_TRUE(session->WaitForText(" Word to find:"));
  session->SendText("NEEDLE");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForRow(24, LineText(25000) + " needle"));
  EXPECT_EQ(session->Row(1), LineText(24977));
  EXPECT_TRUE(session->WaitForText(" ESC = RETURN TO MENU"));
  session->SendKeys({"PageUp"});
  ASSERT_TRUE(ShowsArea(Area(24953, 24976)));
  session->SendKeys({"Up"});
  ASSERT_TRUE(ShowsArea(Area(24952, 24975)));
  session->SendKeys({"Home"});
  ASSERT_TRUE(ShowsArea(Area(1, 24)));
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForRow(1, "Viewer menu"));
}

}  // namespace
}  // namespace tavik::e2e
