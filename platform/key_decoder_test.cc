#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/pc_memory.h"

namespace tavik {
namespace {

using namespace std::string_view_literals;

// The keys as the program reads them: a character, or 0 and the scan code.
std::string Drain(KeyDecoder& decoder) {
  std::string bytes;
  while (auto key = decoder.NextKey()) {
    bytes.push_back(static_cast<char>(key->character));
    if (key->character == 0) bytes.push_back(static_cast<char>(key->scanCode));
  }
  return bytes;
}

// Feeds the bytes, then lets the Esc timeout pass.
std::string DecodeAll(std::string_view input) {
  KeyDecoder decoder;
  for (char c : input) decoder.Add(static_cast<uint8_t>(c));
  decoder.Timeout(kEscapeTimeoutMs);
  return Drain(decoder);
}

struct Case {
  const char* name;
  std::string_view input;
  std::string_view keys;
};

TEST(KeyDecoder, SequencesGivePcKeys) {
  const Case cases[] = {
      // xterm CSI and SS3 cursor keys
      {"up", "\x1b[A", "\0\x48"sv},
      {"down", "\x1b[B", "\0\x50"sv},
      {"right", "\x1b[C", "\0\x4d"sv},
      {"left", "\x1b[D", "\0\x4b"sv},
      {"home", "\x1b[H", "\0\x47"sv},
      {"end", "\x1b[F", "\0\x4f"sv},
      {"ss3 up", "\x1bOA", "\0\x48"sv},
      {"ss3 down", "\x1bOB", "\0\x50"sv},
      {"ss3 right", "\x1bOC", "\0\x4d"sv},
      {"ss3 left", "\x1bOD", "\0\x4b"sv},
      {"ss3 home", "\x1bOH", "\0\x47"sv},
      {"ss3 end", "\x1bOF", "\0\x4f"sv},
      // VT editing keys
      {"home ~", "\x1b[1~", "\0\x47"sv},
      {"insert", "\x1b[2~", "\0\x52"sv},
      {"delete", "\x1b[3~", "\0\x53"sv},
      {"end ~", "\x1b[4~", "\0\x4f"sv},
      {"page up", "\x1b[5~", "\0\x49"sv},
      {"page down", "\x1b[6~", "\0\x51"sv},
      {"rxvt home", "\x1b[7~", "\0\x47"sv},
      {"rxvt end", "\x1b[8~", "\0\x4f"sv},
      // function keys in their xterm, VT and Linux console forms
      {"F1 ss3", "\x1bOP", "\0\x3b"sv},
      {"F2 ss3", "\x1bOQ", "\0\x3c"sv},
      {"F3 ss3", "\x1bOR", "\0\x3d"sv},
      {"F4 ss3", "\x1bOS", "\0\x3e"sv},
      {"F1 vt", "\x1b[11~", "\0\x3b"sv},
      {"F2 vt", "\x1b[12~", "\0\x3c"sv},
      {"F3 vt", "\x1b[13~", "\0\x3d"sv},
      {"F4 vt", "\x1b[14~", "\0\x3e"sv},
      {"F5", "\x1b[15~", "\0\x3f"sv},
      {"F6", "\x1b[17~", "\0\x40"sv},
      {"F7", "\x1b[18~", "\0\x41"sv},
      {"F8", "\x1b[19~", "\0\x42"sv},
      {"F9", "\x1b[20~", "\0\x43"sv},
      {"F10", "\x1b[21~", "\0\x44"sv},
      {"F1 linux", "\x1b[[A", "\0\x3b"sv},
      {"F2 linux", "\x1b[[B", "\0\x3c"sv},
      {"F3 linux", "\x1b[[C", "\0\x3d"sv},
      {"F4 linux", "\x1b[[D", "\0\x3e"sv},
      {"F5 linux", "\x1b[[E", "\0\x3f"sv},
      // modifiers
      {"ctrl-left", "\x1b[1;5D", "\0\x73"sv},
      {"ctrl-right", "\x1b[1;5C", "\0\x74"sv},
      {"ctrl-end", "\x1b[1;5F", "\0\x75"sv},
      {"ctrl-end vt", "\x1b[4;5~", "\0\x75"sv},
      {"ctrl-page down", "\x1b[6;5~", "\0\x76"sv},
      {"ctrl-page up", "\x1b[5;5~", "\0\x84"sv},
      {"alt-F1", "\x1b[1;3P", "\0\x68"sv},
      {"alt-F4", "\x1b[1;3S", "\0\x6b"sv},
      {"alt-F4 vt", "\x1b[14;3~", "\0\x6b"sv},
      {"shift-F1", "\x1b[1;2P", "\0\x54"sv},
      {"ctrl-F10", "\x1b[21;5~", "\0\x67"sv},
      {"shift-up is up", "\x1b[1;2A", "\0\x48"sv},
      {"ss3 ctrl-left", "\x1bO5D", "\0\x73"sv},
      {"rxvt ctrl-left", "\x1bOd", "\0\x73"sv},
      {"rxvt ctrl-page up", "\x1b[5^", "\0\x84"sv},
      {"shift-tab", "\x1b[Z", "\0\x0f"sv},
      // Alt with a letter or a digit
      {"alt-x", "\x1bx", "\0\x2d"sv},
      {"alt-X", "\x1bX", "\0\x2d"sv},
      {"alt-d",
       "\x1b"
       "d",
       "\0\x20"sv},
      {"alt-r", "\x1br", "\0\x13"sv},
      {"alt-s", "\x1bs", "\0\x1f"sv},
      {"alt-n", "\x1bn", "\0\x31"sv},
      {"alt-a",
       "\x1b"
       "a",
       "\0\x1e"sv},
      {"alt-q", "\x1bq", "\0\x10"sv},
      {"alt-m", "\x1bm", "\0\x32"sv},
      {"alt-z", "\x1bz", "\0\x2c"sv},
      {"alt-1",
       "\x1b"
       "1",
       "\0\x78"sv},
      {"alt-9",
       "\x1b"
       "9",
       "\0\x80"sv},
      {"alt-0",
       "\x1b"
       "0",
       "\0\x81"sv},
      // Esc before a whole key sequence: the key with Alt (terminals that send
      // Alt-F1 so); the Alt belongs to that one key
      {"esc f1", "\x1b\x1bOP", "\0\x68"sv},
      {"esc f10", "\x1b\x1b[21~", "\0\x71"sv},
      {"esc up", "\x1b\x1b[A", "\0\x98"sv},
      {"esc page down", "\x1b\x1b[6~", "\0\xa1"sv},
      {"esc linux console f1", "\x1b\x1b[[A", "\0\x68"sv},
      {"esc rxvt ctrl-up", "\x1b\x1bOa", "\0\x8d"sv},
      {"esc up, then up", "\x1b\x1b[A\x1b[A", "\0\x98\0\x48"sv},
      {"esc, then alt-x", "\x1b\x1bx", "\x1b\0\x2d"sv},
      // plain bytes
      {"letters", "aZ5 ", "aZ5 "},
      {"backspace del", "\x7f", "\b"},
      {"backspace bs", "\b", "\b"},
      {"enter", "\r", "\r"},
      {"tab", "\t", "\t"},
      {"control keys", "\x03\x13\x11\x1a\x1c", "\x03\x13\x11\x1a\x1c"},
      {"ctrl-space", "\0"sv, "\0\x03"sv},
      {"lone esc", "\x1b", "\x1b"},
      {"esc esc", "\x1b\x1b", "\x1b\x1b"},
      {"esc then enter", "\x1b\r", "\x1b\r"},
      {"esc then bracket", "\x1b[", "\x1b["},
      {"alt-O on its own", "\x1bO", "\0\x18"sv},
      // UTF-8 to code page 437
      {"utf-8 e acute", "\xc3\xa9", "\x82"},
      {"utf-8 box", "\xe2\x95\x94\xe2\x95\x90", "\xc9\xcd"},
      {"utf-8 house", "\xe2\x8c\x82", "\x7f"},
      // the glyphs of codes 1-31 would be Ctrl keys: a bullet Ctrl-G, an
      // arrow Esc, a note Enter; they are dropped
      {"utf-8 smiley, bullet, arrow, note",
       "a\xe2\x98\xba\xe2\x80\xa2\xe2\x86\x90\xe2\x99\xaa"
       "b",
       "ab"},
      {"utf-8 without a byte",
       "a\xe2\x82\xac"
       "b",
       "ab"},
      {"utf-8 four bytes", "\xf0\x9f\x98\x80z", "z"},
      {"stray continuation", "\x80q", "q"},
      {"overlong", "\xc0\xafq", "q"},
      {"broken sequence", "\xc3q", "q"},
      {"cut short", "q\xe2\x95", "q"},
      // bracketed paste is text, Esc and all
      {"paste", "\x1b[200~ab\x1b[Ac\ne\x1b[201~\x1b[A", "ab[Ac\re\0\x48"sv},
      // a pasted line end is one Enter, whether CR LF, CR or LF
      {"paste of CR LF lines", "\x1b[200~a\r\nb\rc\nd\r\n\x1b[201~", "a\rb\rc\rd\r"},
      {"paste ending in CR", "\x1b[200~a\r\x1b[201~", "a\r"},
      {"typed CR LF stays two keys", "\r\n", "\r\n"},
      // mouse reports and terminal replies
      {"x10 mouse", "\x1b[M !!k", "k"},
      {"sgr mouse", "\x1b[<0;10;5Mk\x1b[<0;10;5m", "k"},
      {"cursor position report", "\x1b[12;40Rk", "k"},
      {"device attributes", "\x1b[?1;2ck", "k"},
      {"focus", "\x1b[I\x1b[Ok", "k"},
      {"osc reply", "\x1b]11;rgb:0000/0000/0000\x1b\\k", "k"},
      {"osc reply bel", "\x1b]10;rgb:ffff/ffff/ffff\ak", "k"},
      {"unknown csi", "\x1b[99~\x1b[5xk", "k"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeAll(c.input), c.keys) << c.name;
  }
}

TEST(KeyDecoder, CharactersTheCodePageLacksAreCountedForTheBell) {
  KeyDecoder decoder;
  // €, 中 and ✓ have no glyph; a smiley has one, but typed it would be Ctrl-A.
  for (char c : std::string_view("a\xe2\x82\xac\xe4\xb8\xad\xe2\x9c\x93\xe2\x98\xba\xc3\xa9"))
    decoder.Add(static_cast<uint8_t>(c));
  EXPECT_EQ(Drain(decoder), "a\x82");
  EXPECT_EQ(decoder.TakeRefusedCharacters(), 4u);
  EXPECT_EQ(decoder.TakeRefusedCharacters(), 0u);
}

TEST(KeyDecoder, SequencesSplitAcrossReadsStillDecode) {
  // Every split of each input gives the same keys as the whole, as long as
  // the parts arrive within the Esc time.
  const std::string_view inputs[] = {
      "\x1b[1;5D", "\x1b[21~",     "\x1bOP",           "\x1b[[B",
      "\x1bx",     "\xe2\x95\x94", "\xf0\x9f\x98\x80", "\x1b[200~a\x1b[201~",
      "\x1b[M !!", "\x1b\x1bOP",   "\x1b\x1b[1;5A",    "\x1b[200~a\r\nb\x1b[201~"};
  for (auto input : inputs) {
    std::string whole = DecodeAll(input);
    for (std::size_t cut = 1; cut < input.size(); ++cut) {
      KeyDecoder decoder;
      for (char c : input.substr(0, cut)) decoder.Add(static_cast<uint8_t>(c));
      decoder.Timeout(kEscapeTimeoutMs - 1);  // a slow read, but in time
      if (!input.starts_with("\x1b[200~")) {
        EXPECT_TRUE(decoder.Pending());
        EXPECT_FALSE(decoder.HasKey());
      }
      for (char c : input.substr(cut)) decoder.Add(static_cast<uint8_t>(c));
      decoder.Timeout(kEscapeTimeoutMs);
      EXPECT_EQ(Drain(decoder), whole) << "cut at " << cut << " of " << input.substr(1);
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  decoder.Add(0x1B);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.MillisecondsUntilTimeout(), kEscapeTimeoutMs);
  decoder.Timeout(30);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.MillisecondsUntilTimeout(), kEscapeTimeoutMs - 30);
  decoder.Timeout(20);  // 50 ms in all
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Drain(decoder), "\x1b");

  // A letter after the timeout is a letter, not Alt with it.
  decoder.Add(0x1B);
  decoder.Timeout(kEscapeTimeoutMs);
  decoder.Add('x');
  EXPECT_EQ(Drain(decoder), "\x1bx");

  // A letter before the timeout is Alt with it.
  decoder.Add(0x1B);
  decoder.Timeout(kEscapeTimeoutMs - 1);
  decoder.Add('x');
  EXPECT_EQ(Drain(decoder), "\0\x2d"sv);

  // Half a sequence left over by the timeout is dropped, and what follows is
  // read afresh.
  decoder.Add(0x1B);
  decoder.Add('[');
  decoder.Add('1');
  decoder.Timeout(kEscapeTimeoutMs);
  decoder.Add('A');
  EXPECT_EQ(Drain(decoder), "A");
}

TEST(KeyDecoder, ShiftStateFollowsTheKeyLastDecoded) {
  struct ShiftCase {
    std::string_view input;
    uint8_t shift;
  };
  const ShiftCase cases[] = {
      {"\x1b[1;5D", kShiftCtrl},
      {"\x1b[1;3P", kShiftAlt},
      {"\x1b[1;2A", kShiftLeft},
      {"\x1b[1;7C", kShiftCtrl | kShiftAlt},
      {"\x1bn", kShiftAlt},
      {"\x1bN", kShiftAlt | kShiftLeft},
      {"\x03", kShiftCtrl},
      {"Q", kShiftLeft},
      {"q", 0},
      {"\x1b[A", 0},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    decoder.Add('\x03');  // something with another state first
    for (char b : c.input) decoder.Add(static_cast<uint8_t>(b));
    EXPECT_EQ(decoder.ShiftState(), c.shift) << c.input.substr(1);
  }
}

// The end of a read tells a lone Esc from Alt: an Esc that ends its read
// is the Esc key at once, one that the key follows in the same read is Alt.
TEST(KeyDecoderTest, AnEscThatEndsAReadIsEscWithoutWaiting) {
  KeyDecoder decoder;
  decoder.Add(0x1B);
  decoder.EndOfRead();
  auto esc = decoder.NextKey();
  ASSERT_TRUE(esc);
  EXPECT_EQ(esc->character, 0x1B);
  decoder.Add('x');
  decoder.EndOfRead();
  EXPECT_EQ(decoder.NextKey()->character, 'x');
  decoder.Add(0x1B);
  decoder.Add('x');
  decoder.EndOfRead();
  auto altX = decoder.NextKey();
  ASSERT_TRUE(altX);
  EXPECT_EQ(altX->character, 0);
  EXPECT_EQ(altX->shiftState, kShiftAlt);
  // A sequence cut by the end of a read still waits for its rest.
  decoder.Add(0x1B);
  decoder.Add('[');
  decoder.EndOfRead();
  EXPECT_FALSE(decoder.HasKey());
  decoder.Add('A');
  EXPECT_EQ(decoder.NextKey()->scanCode, 0x48);
}

}  // namespace
}  // namespace tavik
