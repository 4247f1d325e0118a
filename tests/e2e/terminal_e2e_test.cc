// The terminal front end through a real terminal (tmux), on termtest: the
// glyphs and colours it shows, the keys it reads, the handoff to a child, a
// resize, and the terminal put back however the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

class TermtestE2e : public ::testing::Test {
 protected:
  std::unique_ptr<TmuxSession> Start(SessionOptions options = {}) {
    options.unset = {"NO_COLOR", "TAVIK_BLINK", "TAVIK_COLOURS"};
    auto session = std::make_unique<TmuxSession>(std::vector<std::string>{TermtestProgram()},
                                                 std::move(options));
    EXPECT_TRUE(session->WaitForText("No key yet"));
    return session;
  }
};

TEST_F(TermtestE2e, ShowsEveryGlyphOfTheCodePage) {
  auto termtest = Start();
  const char* labels[] = {"00", "20", "40", "60", "80", "A0", "C0", "E0"};
  for (int row = 0; row < 8; ++row) {
    std::string expected = std::string(labels[row]) + ": ";
    for (int i = 0; i < 32; ++i) expected += Cp437Glyph(static_cast<uint8_t>(row * 32 + i));
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(termtest->Row(3 + row), expected);
  }
}

TEST_F(TermtestE2e, ColoursAsTheSettingsAsk) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string text;
    std::set<int> sgr;
  };
  const Case cases[] = {
      {"yellow on blue", {}, "Yellow on blue", {93, 44}},
      {"black on grey", {}, "Black on grey", {30, 47}},
      {"top bit is a bright background", {}, "White on red", {97, 101}},
      {"or blinks", {{"TAVIK_BLINK", "1"}}, "White on red", {5, 97, 41}},
      {"eight colours: bold", {{"TAVIK_COLOURS", "8"}}, "Yellow on blue", {1, 33, 44}},
      {"eight colours: no bright background",
       {{"TAVIK_COLOURS", "8"}},
       "White on red",
       {1, 37, 41}},
      {"no colour: bright", {{"NO_COLOR", "1"}}, "Yellow on blue", {1}},
      {"no colour: reverse", {{"NO_COLOR", "1"}}, "Black on grey", {7}},
  };
  for (const auto& c : cases) {
    SessionOptions options;
    options.environment = c.environment;
    options.unset = {"NO_COLOR", "TAVIK_BLINK", "TAVIK_COLOURS"};
    auto session =
        std::make_unique<TmuxSession>(std::vector<std::string>{TermtestProgram()}, options);
    ASSERT_TRUE(session->WaitForText("No key yet")) << c.name;
    EXPECT_EQ(session->ColoursAt(c.text), c.sgr) << c.name;
  }
}

TEST_F(TermtestE2e, KeysAsThePcKnowsThem) {
  auto termtest = Start();
  struct Case {
    const char* key;
    const char* shown;
  };
  const Case cases[] = {
      {"Up", "00 48"},      {"Down", "00 50"},    {"Left", "00 4B"},    {"Right", "00 4D"},
      {"Home", "00 47"},    {"End", "00 4F"},     {"IC", "00 52"},      {"DC", "00 53"},
      {"PPage", "00 49"},   {"NPage", "00 51"},   {"F1", "00 3B"},      {"F2", "00 3C"},
      {"F5", "00 3F"},      {"F9", "00 43"},      {"F10", "00 44"},     {"M-F1", "00 68"},
      {"M-F4", "00 6B"},    {"C-Left", "00 73"},  {"C-Right", "00 74"}, {"C-End", "00 75"},
      {"C-NPage", "00 76"}, {"C-PPage", "00 84"}, {"M-x", "00 2D"},     {"M-d", "00 20"},
      {"M-r", "00 13"},     {"M-s", "00 1F"},     {"M-n", "00 31"},     {"M-5", "00 7C"},
      {"C-c", "03"},        {"C-s", "13"},        {"C-q", "11"},        {"C-z", "1A"},
      {"C-\\", "1C"},       {"BSpace", "08"},     {"Enter", "0D"},      {"Tab", "09"},
      {"Escape", "1B"},     {"A", "41"},
  };
  int count = 0;
  for (const auto& c : cases) {
    termtest->SendKeys({c.key});
    ++count;
    EXPECT_TRUE(termtest->WaitForRow(20, "Key " + std::to_string(count) + ": " + c.shown)) << c.key;
  }
  // Typed UTF-8 becomes its code page byte; a character the code page lacks is dropped.
  termtest->SendText("é€ñ");
  EXPECT_TRUE(termtest->WaitForRow(20, "Key " + std::to_string(count + 2) + ": A4"));
  EXPECT_NE(termtest->Row(21).find("82 A4"), std::string::npos) << termtest->Screen();
}

TEST_F(TermtestE2e, EscThenALetterLaterIsTwoKeys) {
  auto termtest = Start();
  termtest->SendKeys({"Escape"});
  ASSERT_TRUE(termtest->WaitForRow(20, "Key 1: 1B"));
  termtest->SendText("x");
  ASSERT_TRUE(termtest->WaitForRow(20, "Key 2: 78"));
  // Raw bytes as another terminal sends them: Linux console F1, xterm Ctrl-Left.
  termtest->SendBytes("\x1b[[A");
  ASSERT_TRUE(termtest->WaitForRow(20, "Key 3: 00 3B"));
  termtest->SendBytes("\x1b[1;5D");
  ASSERT_TRUE(termtest->WaitForRow(20, "Key 4: 00 73"));
}

TEST_F(TermtestE2e, PastedTextIsTextEvenWithEscapes) {
  auto termtest = Start();
  termtest->Paste("x\x1b[Bz");
  ASSERT_TRUE(termtest->WaitForRow(20, "Key 4: 7A"));
  EXPECT_EQ(termtest->Row(21), " 78 5B 42 7A");
}

TEST_F(TermtestE2e, ChildRunsOnTheNormalScreenWithWhatFollowsUntilTheScreenIsDrawnAgain) {
  auto termtest = Start();
  termtest->SendText("r");
  ASSERT_TRUE(termtest->WaitForText("child output"));
  EXPECT_EQ(termtest->Screen().find("termtest:"), std::string::npos) << termtest->Screen();
  // The few rows the program writes next (a pause message) go under the output.
  termtest->SendText("q");
  ASSERT_TRUE(termtest->WaitForText("Key 2: 71"));
  EXPECT_EQ(termtest->Row(1), "child output");
  EXPECT_EQ(termtest->Row(3), "Key 2: 71");
  EXPECT_EQ(termtest->Row(4), " 72 71");
  // Drawing the whole screen again brings the program's own screen back.
  termtest->SendText("w");
  ASSERT_TRUE(termtest->WaitForRow(1, "termtest: keys are shown below; ~ ends"));
  EXPECT_TRUE(termtest->WaitForRow(20, "Key 3: 77"));
  EXPECT_EQ(termtest->Screen().find("child output"), std::string::npos);
  // At the end the user's screen comes back with what the child printed on it.
  termtest->SendText("~");
  EXPECT_EQ(termtest->WaitForExit(), 0);
  EXPECT_EQ(termtest->Row(1), "child output");
  EXPECT_EQ(termtest->Screen().find("termtest:"), std::string::npos) << termtest->Screen();
}

TEST_F(TermtestE2e, ChildOutputStaysOnTheScreen) {
  auto termtest = Start({.environment = {{"TERMTEST_NORMAL_SCREEN", "1"}}});
  termtest->SendText("r");
  ASSERT_TRUE(termtest->WaitForText("child output"));
  termtest->SendText("q");
  ASSERT_TRUE(termtest->WaitForRow(20, "Key 2: 71"));
  EXPECT_TRUE(termtest->WaitForText("child output"));
  EXPECT_EQ(termtest->Row(1), "termtest: keys are shown below; ~ ends");
}

TEST_F(TermtestE2e, ChildOutputGoesWhenTheProgramWritesOverIt) {
  auto termtest = Start({.environment = {{"TERMTEST_NORMAL_SCREEN", "1"}}});
  termtest->SendText("r");
  ASSERT_TRUE(termtest->WaitForText("child output"));
  // The cells under the child's output are written again with the blanks
  // they held before it ran: the terminal must show those blanks.
  termtest->SendText("w");
  ASSERT_TRUE(termtest->WaitForRow(20, "Key 2: 77"));
  EXPECT_EQ(termtest->Screen().find("child output"), std::string::npos) << termtest->Screen();
  EXPECT_EQ(termtest->Row(1), "termtest: keys are shown below; ~ ends");

  // On a larger terminal, what the child printed below the screen goes too,
  // once the screen no longer shows any of its output.
  auto large =
      Start({.environment = {{"TERMTEST_NORMAL_SCREEN", "1"}}, .columns = 100, .rows = 32});
  large->SendText("R");
  ASSERT_TRUE(large->WaitForText("below the screen"));
  large->SendText("w");
  ASSERT_TRUE(large->WaitForRow(20, "Key 2: 77"));
  EXPECT_EQ(large->Screen().find("below the screen"), std::string::npos) << large->Screen();
}

TEST_F(TermtestE2e, DelayEndsAndTheScreenShowsIt) {
  auto termtest = Start({.environment = {{"TAVIK_DELAY_SCALE", "0.05"}}});
  termtest->SendText("d");
  EXPECT_TRUE(termtest->WaitForText("Delay done"));
}

TEST_F(TermtestE2e, SmallTerminalShowsTheCursorsPartAndATinyOneAHint) {
  auto termtest = Start();
  // The cursor stands on row 23: at 60x20 rows 5-23 show above row 25.
  termtest->Resize(60, 20);
  ASSERT_TRUE(
      termtest->WaitForRow(10, "Yellow on blue     Black on grey       White on red, top bit"));
  EXPECT_EQ(termtest->Row(1), "40: @ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_");
  EXPECT_EQ(termtest->CursorState().row, 19);
  EXPECT_EQ(termtest->Screen().find("Make this"), std::string::npos);
  termtest->Resize(8, 2);
  ASSERT_TRUE(termtest->WaitForText("Make thi"));
  termtest->Resize(80, 25);
  ASSERT_TRUE(termtest->WaitForTextGone("Make this terminal"));
  EXPECT_TRUE(
      termtest->WaitForRow(14, "Yellow on blue     Black on grey       White on red, top bit"));
}

// The words of an `stty -a` listing, such as "icanon" or "-isig".
std::set<std::string> ModeWords(const std::string& listing) {
  std::istringstream words(listing);
  return {std::istream_iterator<std::string>(words), {}};
}

TEST_F(TermtestE2e, RawModeWhileRunningAndAfterAStop) {
  auto termtest = Start();
  auto running = ModeWords(termtest->TerminalMode());
  for (const char* flag : {"-icanon", "-echo", "-isig", "-ixon", "-icrnl", "-opost"}) {
    EXPECT_TRUE(running.contains(flag)) << flag;
  }
  // A stop from outside puts the terminal back for the while; here the pane's
  // process group has no job control, so the stop itself is discarded and the
  // program carries on at once. Either way it is raw again afterwards.
  termtest->Signal(SIGTSTP);
  termtest->Signal(SIGCONT);
  termtest->SendText("k");
  EXPECT_TRUE(termtest->WaitForRow(20, "Key 1: 6B"));
  EXPECT_TRUE(ModeWords(termtest->TerminalMode()).contains("-icanon"));
  EXPECT_EQ(termtest->Row(1), "termtest: keys are shown below; ~ ends");
}

TEST_F(TermtestE2e, TerminalIsPutBackHoweverTheProgramEnds) {
  struct Case {
    const char* name;
    int signal;       // sent from outside, or 0
    const char* key;  // typed, or empty
    int exitCode;
  };
  const Case cases[] = {
      {"normal end", 0, "~", 0},
      {"terminate", SIGTERM, "", 128 + SIGTERM},
      {"hangup", SIGHUP, "", 128 + SIGHUP},
      {"crash", 0, "a", 128 + SIGABRT},
  };
  for (const auto& c : cases) {
    // The alternate screen gives the user's own screen back: here the pane's
    // empty one.
    auto alternate = Start();
    alternate->SendText("h");
    ASSERT_TRUE(alternate->WaitForRow(20, "Key 1: 68"));
    if (c.signal != 0) alternate->Signal(c.signal);
    if (*c.key != 0) alternate->SendText(c.key);
    EXPECT_EQ(alternate->WaitForExit(), c.exitCode) << c.name;
    EXPECT_TRUE(alternate->CursorState().visible) << c.name;
    EXPECT_TRUE(alternate->WaitForTextGone("Yellow on blue")) << c.name;
    EXPECT_EQ(alternate->Screen().find("termtest:"), std::string::npos) << c.name;

    auto termtest = Start({.environment = {{"TERMTEST_NORMAL_SCREEN", "1"}}});
    termtest->SendText("h");  // cursor off
    ASSERT_TRUE(termtest->WaitForRow(20, "Key 1: 68"));
    ASSERT_FALSE(termtest->CursorState().visible) << c.name;
    if (c.signal != 0) termtest->Signal(c.signal);
    if (*c.key != 0) termtest->SendText(c.key);
    EXPECT_EQ(termtest->WaitForExit(), c.exitCode) << c.name;
    EXPECT_TRUE(termtest->CursorState().visible) << c.name;
    // Line editing, echo and the signal keys are back on.
    auto mode = ModeWords(termtest->TerminalModeAfterExit());
    for (const char* flag : {"icanon", "echo", "isig", "ixon", "icrnl", "opost"}) {
      EXPECT_TRUE(mode.contains(flag)) << c.name << ": " << flag;
    }
    // The last screen stays whole, with the cursor on the row just below
    // what it shows.
    EXPECT_TRUE(termtest->WaitForText("Yellow on blue")) << c.name;
    int lastUsed = 25;
    while (lastUsed > 0 && termtest->Row(lastUsed).empty()) --lastUsed;
    ASSERT_LT(lastUsed, 25) << c.name;
    EXPECT_EQ(termtest->CursorState().row, lastUsed + 1) << c.name;
    EXPECT_EQ(termtest->CursorState().column, 1) << c.name;
  }
}

}  // namespace
}  // namespace tavik::e2e
