// The one-line answer: editing keys, the ending key, the echo switch, the
// 79-character limit; and the pause.
#include "runtime/exec/input_line.h"

#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

// Types whole key scripts into the simulated keyboard, then lets InputLine or PressAnyKey read
// them, and compares the answer, keyCode and the screen. The keys must be queued before the call,
// and a script for InputLine has to hold an Enter or Esc, since nothing else ends its loop. Answer
// starts at column 10 of row 5, so the tests know where the typed text appears.
class InputLineTest : public RuntimeFixture {
 protected:
  std::string Answer() {
    platform.screen.GotoXY(10, 5);
    return InputLine(state, platform);
  }
};

TEST_F(InputLineTest, EditingAndEndingKeys) {
  struct AnswerCase {
    std::string keys;  // "\x01" stands for the Left arrow
    std::string answer;
    uint8_t ending;
    std::string shown;  // row 5 from column 10
  } cases[] = {
      {"AB\bC\r", "AC", 13, "AC"},
      {"AB\x01"
       "C\r",
       "AC", 13, "AC"},
      {"XY\x1b", "XY", 27, "XY"},
      {"\b\bq\r", "q", 13, "q"},
      {"a\x13"
       "b\r",
       "b", 13, "b"},
      {"\x02z\r", "z", 13, "z"},
      {"\xe9"
       "x\r",
       "\xe9x", 13, "x"},
  };
  // Code 0x13 erases like Backspace, so a, 0x13, b gives "b". Code 2 is below 32 and is dropped.
  // Code 0xE9 is above 127: it is kept in the answer but not shown, so the x stands in column 10.
  for (const AnswerCase& c : cases) {
    platform.screen.ClearWindow();
    for (char k : c.keys) {
      if (k == '\x01')
        pc.keyboard.Extended(scan::kLeft);
      else
        pc.keyboard.Key(static_cast<uint8_t>(k));
    }
    EXPECT_EQ(Answer(), c.answer) << c.keys;
    EXPECT_EQ(state.keyCode, c.ending) << c.keys;
    // The start is held to the row's length because substr throws when it lies past the end.
    EXPECT_EQ(Row(5).substr(std::min<std::size_t>(9, Row(5).size())), c.shown) << c.keys;
  }
}

TEST_F(InputLineTest, OtherExtendedKeysAreDropped) {
  // If the scan code of F1 were not read away, it would come in as ";" and the answer would be
  // "a;b".
  pc.keyboard.Type("a").Extended(scan::kF1).Type("b\r");
  EXPECT_EQ(Answer(), "ab");
}

TEST_F(InputLineTest, NothingIsShownWithoutEcho) {
  platform.screen.Write(std::string(12, '-'));
  state.echoInput = false;
  pc.keyboard.Type("secret\b\b\bXY\r");
  // Three erasures leave "sec" of "secret", then XY is added; the hidden characters are still
  // counted one by one.
  EXPECT_EQ(Answer(), "secXY");
  EXPECT_EQ(Row(5), "") << "neither the answer nor the erasing touched the row";
  EXPECT_EQ(Row(1), std::string(12, '-'));
}

TEST_F(InputLineTest, KeepsAndShowsTheFirst79Characters) {
  platform.screen.GotoXY(1, 5);
  // The 79 k fill the answer, X, Y and Z are dropped, and the Backspace therefore takes the last
  // k, leaving 78.
  pc.keyboard.Type(std::string(79, 'k') + "XYZ\b\r");
  std::string answer = InputLine(state, platform);
  EXPECT_EQ(answer, std::string(78, 'k'));
  EXPECT_EQ(Row(5), std::string(78, 'k'));
}

TEST_F(InputLineTest, AnAnswerLongerThanTheLineIsKeptButNeverScrollsTheWindow) {
  platform.screen.WriteDirect(1, 1, "top row", 7);
  struct LongCase {
    std::string keys;
    std::string answer;
    std::string shown;  // row 25 from column 70
  } cases[] = {
      {std::string(20, 'w') + "\r", std::string(20, 'w'), std::string(10, 'w')},
      {"abcdefghijkl\b\b\b\r", "abcdefghi", "abcdefghi"},
  };
  // From column 70 ten characters fit, up to column 79. Of a to l, k and l are kept unseen: the
  // first two Backspaces move nothing on the screen and the third blanks the j.
  for (const LongCase& c : cases) {
    platform.screen.GotoXY(70, 25);
    pc.keyboard.Type(c.keys);
    EXPECT_EQ(InputLine(state, platform), c.answer) << c.keys;
    EXPECT_EQ(Row(25), std::string(69, ' ') + c.shown) << c.keys;
    EXPECT_EQ(Row(1), "top row") << c.keys;
    platform.screen.WriteDirect(25, 1, std::string(80, ' '), 7);
  }
}

TEST_F(InputLineTest, TheAnswerIsTypedInReverseColours) {
  state.foreground = 3;
  state.background = 1;
  pc.keyboard.Type("A\r");
  Answer();
  // The colours change places: 3 on 1 is attribute 0x13, and in reverse 0x31.
  EXPECT_EQ(pc.memory.AttributeAt(5, 10), 0x31);
  EXPECT_EQ(platform.screen.Attribute(), 0x13) << "the menu colours come back";
}

// The key that ends the pause is no menu choice: an arrow's scan code left
// waiting would come back as a letter (Down as P) and choose that item.
TEST_F(InputLineTest, PressAnyKeyTakesAnExtendedKeyWhole) {
  pc.keyboard.Extended(scan::kDown).Type("n");
  PressAnyKey(state, platform);
  EXPECT_EQ(state.keyCode, 0);
  EXPECT_EQ(platform.keyboard.ReadKey(), 'n') << "the next key is the next one typed";
  EXPECT_EQ(Row(25), "To continue with TAVIK, press a key...");
  pc.keyboard.Type("a");
  PressAnyKey(state, platform);
  EXPECT_EQ(state.keyCode, 'a');
}

}  // namespace
}  // namespace tavik::runtime
