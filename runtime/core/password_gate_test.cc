// The password gate: matching in any case, levels from the top menu, cut
// answers, blanks before the suffix, and nothing typed ever shown.
#include "runtime/core/password_gate.h"

#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

class PasswordGateTest : public RuntimeFixture {
 protected:
  bool Ask(std::string_view typed) {
    pc.keyboard.Type(typed);
    pc.keyboard.Key('\r');
    return AskPassword(state, platform);
  }
};

TEST_F(PasswordGateTest, MatchesAndLevels) {
  struct GateCase {
    std::vector<std::string> lines;
    std::string typed;
    bool matches;
    int level;  // userLevel afterwards (it starts at 100)
  } cases[] = {
      {{"#OPEN"}, "oPeN", true, 0},
      {{"#OPEN"}, "shut", false, 100},
      {{"#OPEN", "#BOSS (20)"}, "boss", true, 20},
      {{"#BOSS (20)", "#GUEST"},
       "guest",
       true,
       0},  // a line without a suffix never takes another's level
      {{"#KEY  (05)"}, "key", true, 5},
      {{"#KEY  (05)"}, "key  ", false, 100},
      {{"#TWELVECHARS"}, "twelvechars", true, 0},
      // A longer password can be typed whole; the answer is cut to the
      // longest password of the file, and to 12 while none is longer.
      {{"#CORRECTHORSEBATTERY"}, "correcthorsebattery", true, 0},
      {{"#CORRECTHORSEBATTERY"}, "correcthorsebatter", false, 100},
      {{"#CORRECTHORSEBATTERY"}, "correcthorsebatteryXY", true, 0},
      {{"#AAAAAAAAAAAAAAAAAAAAAAAAAAAA"}, std::string(28, 'a'), true, 0},
      {{"#CORRECTHORSEBATTERY (07)", "#SHORT"}, "correcthorsebattery", true, 7},
      {{"#CORRECTHORSEBATTERY", "#ELEVENCHARS"}, "elevenchars", true, 0},
      {{"#   "}, "", true, 0},
  };
  for (const GateCase& c : cases) {
    state.userLevel = 100;
    for (MenuItem& item : state.items) item = MenuItem{};
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      state.items[i + 3].text = ItemText::Cut(c.lines[i]);
    EXPECT_EQ(Ask(c.typed), c.matches) << c.typed;
    EXPECT_EQ(state.userLevel, c.level) << c.typed;
  }
}

TEST_F(PasswordGateTest, ASubMenuPasswordKeepsTheLevel) {
  state.currentMenu = "SUB.MNU";
  state.userLevel = 20;
  state.items[0].text = "#INNER (50)";
  state.items[1].text = "#OTHER";
  EXPECT_TRUE(Ask("inner"));
  EXPECT_EQ(state.userLevel, 20);
  EXPECT_TRUE(Ask("other"));
  EXPECT_EQ(state.userLevel, 20);
}

TEST_F(PasswordGateTest, NothingTypedIsShownOrLogged) {
  state.userLog = true;
  state.items[0].text = "#SECRET";
  EXPECT_TRUE(Ask("secret"));
  EXPECT_EQ(ScreenText(pc.memory).find("secret"), std::string::npos);
  EXPECT_EQ(ScreenText(pc.memory).find("SECRET"), std::string::npos);
  EXPECT_FALSE(pc.FileExists("TAVIK.LOG"));
  EXPECT_TRUE(state.echoInput) << "echo is on again for the next answer";
  EXPECT_EQ(Row(25), "") << "the status text of the top menu in menu mode is empty";
}

}  // namespace
}  // namespace tavik::runtime
