// Whole keys from the terminal's input for help mode's host: each with the
// bytes it came in as and the PC key it is; pastes pass whole.
#include "platform/linux/host_keys.h"

#include <gtest/gtest.h>

#include "platform/pc_memory.h"

namespace tavik {
namespace {

// Each case gets a fresh HostKeys, so no held byte or paste state carries over to the next one.
TEST(HostKeysTest, EachKeyKeepsItsBytesAndGetsItsMakeCode) {
  struct Case {
    const char* what;
    // A hex escape in a literal takes in each hex digit after it, so the Alt-1 case is split in
    // two: "\x1b1" would be a single escape.
    std::string input;
    uint8_t make;
    uint8_t shift;
  } cases[] = {
      {"a letter", "a", 0x1E, 0},
      {"a capital", "A", 0x1E, kShiftLeft},
      {"a shifted digit", "!", 0x02, kShiftLeft},
      {"Ctrl-C", "\x03", 0x2E, kShiftCtrl},
      {"Enter", "\r", 0x1C, 0},
      {"Alt-N as Esc n", "\x1bn", 0x31, kShiftAlt},
      {"Alt-1",
       "\x1b"
       "1",
       0x02, kShiftAlt},
      {"Up", "\x1b[A", 0x48, 0},
      {"Up in application cursor mode", "\x1bOA", 0x48, 0},
      {"F1", "\x1bOP", 0x3B, 0},
      {"Shift-F1", "\x1b[1;2P", 0x3B, kShiftLeft},
      {"Ctrl-Left", "\x1b[1;5D", 0x4B, kShiftCtrl},
      {"F12", "\x1b[24~", 0x58, 0},
      {"a character the PC keyboard lacks", "\xc3\xa9", 0, 0},
  };
  for (const Case& c : cases) {
    HostKeys keys;
    keys.Add(c.input);
    // No silence is needed here, since none of the inputs is a lone Esc.
    auto key = keys.Next(0);
    ASSERT_TRUE(key) << c.what;
    EXPECT_EQ(key->bytes, c.input) << c.what;
    EXPECT_EQ(key->makeCode, c.make) << c.what;
    EXPECT_EQ(key->shiftState, c.shift) << c.what;
    EXPECT_FALSE(key->pasted) << c.what;
    // Nothing may be left over: if Esc n were split into Esc and n, the n would turn up here.
    EXPECT_FALSE(keys.Next(0)) << c.what;
  }
}

// Alt-N is Esc and n in one read; Esc then n in two reads (vim's Esc n,
// typed however fast) are the Esc key and n, and a lone Esc is Esc at once.
TEST(HostKeysTest, AnEscThatEndsItsReadIsEscAtOnceAndAltComesInOneRead) {
  HostKeys apart;
  apart.Add("\x1b");
  auto esc = apart.Next(0);
  ASSERT_TRUE(esc);
  EXPECT_EQ(esc->bytes, "\x1b");
  EXPECT_EQ(esc->makeCode, 0x01);
  EXPECT_EQ(esc->shiftState, 0);
  apart.Add("n");
  auto n = apart.Next(0);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->makeCode, 0x31);
  EXPECT_EQ(n->shiftState, 0);
  HostKeys together;
  together.Add("\x1bn");
  auto altN = together.Next(0);
  ASSERT_TRUE(altN);
  EXPECT_EQ(altN->bytes, "\x1bn");
  EXPECT_EQ(altN->shiftState, kShiftAlt);
  EXPECT_FALSE(together.Pending());
}

TEST(HostKeysTest, SequencesCutByTheEndOfAReadWaitForTheirEnd) {
  HostKeys keys;
  keys.Add("\x1b[1;");
  EXPECT_FALSE(keys.Next(0));
  keys.Add("5Dx");
  auto left = keys.Next(0);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->bytes, "\x1b[1;5D");
  EXPECT_EQ(keys.Next(0)->bytes, "x");
  keys.Add("\xe4\xb8");  // half a character
  EXPECT_FALSE(keys.Next(0));
  keys.Add("\xad");
  EXPECT_EQ(keys.Next(0)->bytes, "\xe4\xb8\xad");
}

TEST(HostKeysTest, APasteGoesOnWholeAndHoldsNoHotkey) {
  HostKeys keys;
  // The Esc n inside the paste would be Alt-N outside it. The input breaks off within the end mark
  // ESC [201~, so its first bytes may not be taken for a key.
  keys.Add("\x1b[200~text \x1bn more\x1b[20");
  // The pieces are joined before they are compared, so the test does not depend on how the paste
  // is divided among keys.
  std::string pasted;
  while (auto key = keys.Next(0)) {
    EXPECT_TRUE(key->pasted);
    EXPECT_EQ(key->makeCode, 0);
    pasted += key->bytes;
  }
  keys.Add("1~\x1bn");  // the end mark split across reads, then a real Alt-N
  bool hotkey = false;
  while (auto key = keys.Next(0)) {
    if (!key->pasted) {
      hotkey = true;
      EXPECT_EQ(key->bytes, "\x1bn");
      EXPECT_EQ(key->makeCode, 0x31);
      break;
    }
    pasted += key->bytes;
  }
  EXPECT_TRUE(hotkey);
  // Both paste marks are passed on too, as pasted bytes.
  EXPECT_EQ(pasted, "\x1b[200~text \x1bn more\x1b[201~");
}

}  // namespace
}  // namespace tavik
