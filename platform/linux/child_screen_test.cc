// The model of a hosted program's screen, checked against an independent
// terminal (a second libvterm): whatever modes the program set, a pop-up
// drawn between PopupModes and Restore leaves that terminal showing what the
// program left, and the program's next output lands as it would have.
#include "platform/linux/child_screen.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "platform/linux/screen_repaint.h"
#include "platform/linux/screen_stream.h"
#include "platform/renderer.h"
#include "platform/testing/screen_oracle.h"
#include "platform/text_encoding.h"

namespace tavik {
namespace {

// A terminal to compare: its cells as text with their colours, and its cursor.
class Terminal {
 public:
  Terminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, 1);
    // The screen and state layers belong to the VTerm, so the destructor frees only vterm_.
    screen_ = vterm_obtain_screen(vterm_);
    // Without this libvterm keeps a single buffer, and the case that switches with mode 1049 would
    // draw over the normal screen.
    vterm_screen_enable_altscreen(screen_, 1);
    // libvterm needs a reset before the first input; the 1 asks for a hard one, which also clears
    // the cells.
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vterm_); }
  void Feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }
  std::string Dump() const {
    std::string dump;
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        // A cell never written or erased holds 0 and shows as '.'. The right half of a wide
        // character holds 0xFFFFFFFF, which the unsigned comparison sends to '#', so one wide
        // character dumps as "##".
        dump += cell.chars[0] == 0                           ? U'.'
                : static_cast<char32_t>(cell.chars[0]) < 128 ? static_cast<char>(cell.chars[0])
                                                             : '#';
        // Colours are added only where they differ from the defaults, as bold, reverse,
        // foreground, background, with '-' for a colour that has no palette index. Text after
        // ESC[1;44m gets "{10-4}", and a blank erased in blue reads ".{00-4}".
        if (cell.attrs.bold || cell.attrs.reverse || !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ||
            !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
          dump += "{" + std::to_string(cell.attrs.bold) + std::to_string(cell.attrs.reverse) +
                  (VTERM_COLOR_IS_INDEXED(&cell.fg) ? std::to_string(cell.fg.indexed.idx) : "-") +
                  (VTERM_COLOR_IS_INDEXED(&cell.bg) ? std::to_string(cell.bg.indexed.idx) : "-") +
                  "}";
        }
      }
      dump += '\n';
    }
    VTermPos cursor{};
    // The position is zero-based and does not tell whether a wrap is pending in the last column;
    // only text fed afterwards reveals that.
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &cursor);
    dump += "cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.col);
    return dump;
  }

 private:
  int rows_, columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
};

// A pop-up as the front end draws one: the PC screen filled, then a box.
std::string PopupFrame(const ChildScreen& model, int rows, int columns) {
  PcMemory memory;
  InitPcMemory(memory, false);
  model.FillVideoMemory(memory);
  TerminalModel terminal;
  terminal.rows = rows;
  terminal.columns = columns;
  AssumeShown(GridOfScreen(memory), terminal);
  for (int row = 3; row <= 8; ++row) {
    for (int column = 5; column <= 40; ++column) {
      memory.video[static_cast<std::size_t>(PcMemory::CellOffset(row, column))] = 'M';
      memory.video[static_cast<std::size_t>(PcMemory::CellOffset(row, column)) + 1] = 0x1E;
      memory.wide[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)] = {};
    }
  }
  RenderOptions options;
  options.useSavedCursor = false;
  return RenderFrame(GridOfScreen(memory), terminal, options);
}

TEST(ChildScreenTest, APopupLeavesTheTerminalAsTheProgramSetIt) {
  struct Case {
    const char* what;
    std::string before;  // what the program wrote before the pop-up
    std::string after;   // and after it
  } cases[] = {
      {"plain text and colours", "ab\x1b[31mred\x1b[0m\r\n\x1b[1;44mbold on blue", "+more"},
      {"a pen left set", "\x1b[7mreverse", " still reverse"},
      {"scroll region", "\x1b[2;6r\x1b[6;1Hbottom", "\nscrolled\nonly\nthe\nregion"},
      {"origin mode", "\x1b[4;10r\x1b[?6h\x1b[2;3Hin", "\x1b[1;1Hhome"},
      {"auto-wrap off", "\x1b[?7l\x1b[1;75H", "0123456789ABC"},
      {"insert mode", "abcdef\x1b[1;3H\x1b[4h", "XY"},
      {"line drawing in G0", "\x1b(0", "qqxq"},
      {"line drawing in G1, shifted out", "\x1b)0\x0E", "lqk"},
      {"alternate screen", "normal\x1b[?1049h\x1b[2Jalt", " screen"},
      {"erased in colour", "\x1b[44m\x1b[2J\x1b[H\x1b[0mtext", "!"},
      {"part of a row erased in colour after a scroll",
       "\x1b[12;1H\n\x1b[41m\x1b[12;5H\x1b[X\x1b[3X\x1b[12;60H\x1b[K\x1b[0m", "."},
      {"rows moved part way", "abcdefgh\r\nijklmnop\x1b[1;3H\x1b[2@\x1b[2;2H\x1b[3P", "Z"},
      {"wide characters", "\xe4\xb8\xad\xe6\x96\x87 wide", "."},
      {"hidden cursor", "\x1b[?25l", "x"},
      {"a character in the last column waits to wrap", "\x1b[1;80HZ", "next"},
      {"and still after a colour change", "\x1b[1;80HZ\x1b[32m", "green"},
      {"a character before the last column does not", "\x1b[1;79HY", "Z!"},
  };
  constexpr int kRows = 12, kColumns = 80;
  for (const Case& c : cases) {
    Terminal expected(kRows, kColumns), actual(kRows, kColumns);
    ChildScreen model(kRows, kColumns);
    expected.Feed(c.before);
    actual.Feed(c.before);
    model.Feed(c.before);
    actual.Feed(model.PopupModes());
    actual.Feed(PopupFrame(model, kRows, kColumns));
    actual.Feed(model.Restore());
    expected.Feed(c.after);
    actual.Feed(c.after);
    EXPECT_EQ(actual.Dump(), expected.Dump()) << c.what;
  }
}

TEST(ChildScreenTest, ModesThatChangeWhatTheTerminalSendsAreSwitchedOffAndBack) {
  struct Case {
    const char* what;
    std::string set;
    std::string off;  // in PopupModes
    std::string on;   // in Restore
  } cases[] = {
      {"cursor keys", "\x1b[?1h", "\x1b[?1l", "\x1b[?1h"},
      {"keypad", "\x1b=", "\x1b>", "\x1b="},
      {"mouse", "\x1b[?1000h\x1b[?1006h", "\x1b[?1000l\x1b[?1006l", "\x1b[?1000h\x1b[?1006h"},
      {"cursor shape", "\x1b[5 q", "", "\x1b[5 q"},
  };
  for (const Case& c : cases) {
    ChildScreen model(25, 80);
    model.Feed(c.set);
    EXPECT_NE(model.PopupModes().find(c.off), std::string::npos) << c.what;
    EXPECT_NE(model.Restore().find(c.on), std::string::npos) << c.what;
  }
  // Bracketed paste: on during the pop-up, then as the program had it.
  ChildScreen plain(25, 80);
  EXPECT_NE(plain.PopupModes().find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(plain.Restore().find("\x1b[?2004l"), std::string::npos);
  plain.Feed("\x1b[?2004h");
  EXPECT_TRUE(plain.PasteMarked());
  EXPECT_EQ(plain.Restore().find("\x1b[?2004l"), std::string::npos);
}

TEST(ChildScreenTest, MidSequenceWhileAnEscapeCharacterOrUpdateIsOpen) {
  // The answer depends on what the last bytes leave unfinished. 0xE4 announces a three-byte
  // character, so two bytes leave it open and the third closes it; mode 2026 stays open across
  // complete text until its own end sequence.
  struct Case {
    const char* what;
    std::string bytes;
    bool open;
  } cases[] = {
      {"text", "plain", false},
      {"escape", "a\x1b", true},
      {"CSI parameters", "\x1b[1;3", true},
      {"CSI done", "\x1b[1;31m", false},
      {"OSC title", "\x1b]0;title", true},
      {"OSC ended by BEL", "\x1b]0;title\x07", false},
      {"OSC ended by ST", "\x1b]0;title\x1b\\", false},
      {"half a UTF-8 character", "\xe4\xb8", true},
      {"a whole one", "\xe4\xb8\xad", false},
      {"synchronized update", "\x1b[?2026h text", true},
      {"and its end", "\x1b[?2026h text\x1b[?2026l", false},
      {"charset designation", "\x1b(", true},
  };
  for (const Case& c : cases) {
    ChildScreen model(25, 80);
    model.Feed(c.bytes);
    EXPECT_EQ(model.MidSequence(), c.open) << c.what;
  }
}

TEST(ChildScreenTest, VideoMemoryGetsTheNearestGlyphsAndColours) {
  // Larger than the PC's 80 x 25, so filling has to cut out the top-left corner rather than copy
  // the screen whole.
  ChildScreen model(30, 100);
  model.Feed(
      "\x1b[31mA\x1b[1;44mB\x1b[0m\xe2\x94\x80\xc3\xa9\xe2\x94\x81\xc4\x9b"
      "\x1b[38;5;196mR\x1b[0m\x1b[7mV\x1b[0m\x1b[3;5H");
  PcMemory memory;
  InitPcMemory(memory, false);
  model.FillVideoMemory(memory);
  // ANSI and the PC number red and blue the other way round: ANSI red 1 becomes 4, and bold red on
  // ANSI blue 4 becomes 0x1C. Colour 196 is FF0000, which differs from the PC's red AA0000 in one
  // channel but from bright red FF5555 in two, hence 0x04.
  struct Cell {
    uint8_t character, attribute;
  } expected[] = {{'A', 0x04},  {'B', 0x1C}, {0xC4, 0x07}, {0x82, 0x07},
                  {0xC4, 0x07}, {'?', 0x07}, {'R', 0x04},  {'V', 0x70}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(memory.CharacterAt(1, i + 1), expected[i].character) << i;
    EXPECT_EQ(memory.AttributeAt(1, i + 1), expected[i].attribute) << i;
  }
  // The BIOS counts from 0 and the escape sequence from 1, so ESC[3;5H is stored as row 2, column
  // 4.
  EXPECT_EQ(memory.Bios(kBiosCursorRow), 2);
  EXPECT_EQ(memory.Bios(kBiosCursorColumn), 4);
  EXPECT_FALSE(memory.CursorHidden());
  model.Feed("\x1b[?25l");
  // Video memory is a snapshot: the hidden cursor reaches it only through another fill.
  model.FillVideoMemory(memory);
  EXPECT_TRUE(memory.CursorHidden());
}

// A character whose byte is not exactly it keeps it beside the byte: another
// script, a look-alike line, a letter with a combining mark; a wide one over
// two columns, its second in its first one's colours, and a first half whose
// second lies past the 80 columns. A character the byte is exactly, a blank,
// and a wide character half erased (gone whole, as on a terminal) keep nothing.
TEST(ChildScreenTest, VideoMemoryKeepsTheCharactersTheCodePageLacks) {
  ChildScreen model(30, 100);
  model.Feed(
      "\xd0\x96\x1b[32m\xe6\x97\xa5\x1b[0m\xe2\x94\x81"
      "e\xcc\x81\xc3\xa9"
      "a "
      "\xe4\xb8\xad\xe4\xb8\xad\b\x1b[X\x1b[68C\xe5\x88\xb7");
  PcMemory memory;
  InitPcMemory(memory, false);
  memory.wide[20] = WideChar::Of(WideChar::Kind::kNarrow, "\u00f8");  // left from before
  model.FillVideoMemory(memory);
  using Kind = WideChar::Kind;
  struct Cell {
    int column;
    uint8_t character, attribute;
    Kind kind;
    std::string own;
  } expected[] = {
      {1, '?', 0x07, Kind::kNarrow, "\u0416"},  {2, '?', 0x02, Kind::kWide, "\u65e5"},
      {3, '?', 0x02, Kind::kSecondHalf, ""},    {4, 0xC4, 0x07, Kind::kNarrow, "\u2501"},
      {5, 'e', 0x07, Kind::kNarrow, "e\u0301"}, {6, 0x82, 0x07, Kind::kNone, ""},
      {7, 'a', 0x07, Kind::kNone, ""},          {8, ' ', 0x07, Kind::kNone, ""},
      {9, '?', 0x07, Kind::kWide, "\u4e2d"},    {10, '?', 0x07, Kind::kSecondHalf, ""},
      {11, ' ', 0x07, Kind::kNone, ""},  // its second half erased: gone whole
      {12, ' ', 0x07, Kind::kNone, ""},         {21, ' ', 0x07, Kind::kNone, ""},
      {80, '?', 0x07, Kind::kWide, "\u5237"},  // its second half beyond the 80 columns
  };
  for (const Cell& c : expected) {
    const WideChar& wide = memory.wide[static_cast<std::size_t>(c.column - 1)];
    EXPECT_EQ(memory.CharacterAt(1, c.column), c.character) << c.column;
    EXPECT_EQ(memory.AttributeAt(1, c.column), c.attribute) << c.column;
    EXPECT_EQ(wide.kind, c.kind) << c.column;
    EXPECT_EQ(wide.Utf8(), c.own) << c.column;
  }
}

// Every CSI in `bytes` has at most 16 parameters (sub-parameters counted).
::testing::AssertionResult ParametersBounded(std::string_view bytes) {
  int most = MostParametersOf(bytes);
  if (most <= kMostModelParameters) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "a sequence of " << most << " parameters in " << bytes.substr(0, 200);
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\x1b') {
      out += "\\e";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      out += c;
    }
  }
  return out;
}

// Output that would take the model down is read as a terminal reads it.
TEST(ChildScreenTest, HostileOutputNeitherCrashesNorHangsTheModel) {
  std::string many = "\x1b[";
  for (int i = 0; i < 40; ++i) many += "1;";
  many += "31mX\x1b[0m";
  struct Case {
    const char* what;
    std::string bytes;
    std::string row;  // how the first row begins after it
  } cases[] = {
      {"an SGR of 40 parameters", many, "X"},
      {"a mode list of 40", "\x1b[?1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;25lY", "Y"},
      {"a cursor move of 30", "\x1b[1;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3;3HZ",
       "  Z"},
      {"a huge count", "ab\r\x1b[99999999999999999999@c", "c "},
      // (where the mark goes, terminals disagree; that the model goes on is what counts)
      {"REP after a mark with no base", "x\r\xcc\x81\x1b[b", ""},
      {"REP as the first output", "\x1b[b\x1b[5bok", "ok"},
      {"REP of a letter", "ab\x1b[3bc", "abbbbc"},
  };
  for (const Case& c : cases) {
    ChildScreen model(5, 20);
    model.Feed(c.bytes);
    Terminal shown(5, 20);
    shown.Feed(model.Restore());
    std::string first = shown.Dump().substr(0, c.row.size());
    for (char& ch : first) ch = ch == '.' ? ' ' : ch;
    EXPECT_EQ(first, c.row) << c.what << "\n" << shown.Dump();
    EXPECT_TRUE(ParametersBounded(model.Restore())) << c.what;
  }
  // A cursor saved on a row that a smaller screen no longer has comes back
  // on its last row, in a terminal as in the model.
  for (std::string restore : {"\x1b"
                              "8",
                              "\x1b[u", "\x1b[?1049l"}) {
    ChildScreen shrunk(25, 20);
    shrunk.Feed(restore == "\x1b[?1049l" ? "\x1b[20;3H\x1b[?1049h"
                                         : "\x1b[20;3H\x1b"
                                           "7");
    shrunk.Resize(4, 20);
    shrunk.Feed(restore + "X");
    Terminal shown(4, 20);
    shown.Feed(shrunk.Restore());
    EXPECT_EQ(shown.Dump().substr(3 * 21, 4), "..X.") << Printable(restore) << "\n" << shown.Dump();
  }
  // The attributes of the long SGR are all kept.
  ChildScreen model(5, 20);
  model.Feed(many);
  PcMemory memory;
  InitPcMemory(memory, false);
  model.FillVideoMemory(memory);
  EXPECT_EQ(memory.AttributeAt(1, 1), 0x0C);
}

// However the program's writes are cut, the model ends up the same.
TEST(ChildScreenTest, TheSameCellsHoweverTheStreamIsCut) {
  const struct {
    int rows, columns;
    std::string stream;
  } cases[] = {
      {6, 30,
       "a\xf0\x9f"
       "a\xe2\x82\xac\xc3 \xed\xa0\x80z\x80\xff!"},
      {6, 30, "\x1b[1;31mred\x1b]0;title\x07\x1b[2;5Hmoved\x1b[38;2;1;2;3;48;5;200mrgb\x1b[m\r\n"},
      {6, 30, "\x1b(0lqk\x1b(B\x1b[?1049h\x1b[2Jalt\x1b[3bx\x1b[?1049l\x1b[4hins\x1b[4l"},
      {6, 30, "\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\\x1bP1$r\x1b\\\x1b[?25l\x1b[5 q"},
      // Broken lead bytes, then a character, on a screen one column wide.
      {2, 1, std::string("\xd8\xd8\xd8\x80\0", 5)},
  };
  for (const auto& c : cases) {
    ChildScreen whole(c.rows, c.columns), bytewise(c.rows, c.columns);
    whole.Feed(c.stream);
    for (char byte : c.stream) bytewise.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(bytewise.Restore(), whole.Restore()) << EscapedBytes(c.stream);
    EXPECT_EQ(bytewise.MidSequence(), whole.MidSequence()) << EscapedBytes(c.stream);
  }
}

// What libvterm keeps no record of comes back all the same: dim text and an
// underline's colour, and the clear a column switch makes.
TEST(ChildScreenTest, DimTheUnderlineColourAndAColumnSwitchComeBack) {
  ChildScreen model(4, 30);
  model.Feed("\x1b[2mdim\x1b[22m \x1b[4;58;5;196mred-underlined\x1b[59m blue\x1b[0m");
  std::string restored = model.Restore();
  EXPECT_NE(restored.find("\x1b[0;2m"
                          "dim"),
            std::string::npos)
      << restored;
  EXPECT_NE(restored.find("58:5:196m"
                          "red-underlined"),
            std::string::npos)
      << restored;
  EXPECT_EQ(restored.find("\x1b[0;5"), std::string::npos) << "no blink: " << restored;
  ChildScreen switched(4, 30);
  switched.Feed("OLD-LINE-1\r\nOLD-LINE-2\r\n\x1b[?3lNEW");
  Terminal shown(4, 30);
  shown.Feed(switched.Restore());
  EXPECT_EQ(shown.Dump().substr(0, 4), "NEW.") << shown.Dump();
}

// Whatever pen and colours a cell has, the repaint sends nothing the model
// itself could not take.
TEST(ChildScreenTest, TheRepaintSendsAtMostSixteenParametersASequence) {
  ChildScreen model(3, 20);
  model.Feed(
      "\x1b[1;2;3;4;5;7;9;11;38;2;10;20;30;48;2;40;50;60;58;2;70;80;90mX\x1b[1;80H"
      "\x1b[3;21;38;5;100;48;2;1;1;1mY");
  std::string restored = model.Restore();
  EXPECT_TRUE(ParametersBounded(restored)) << restored;
  ChildScreen again(3, 20);
  again.Feed(restored);
  EXPECT_EQ(again.Restore(), restored);
}

std::string Zeros(int count) { return std::string(static_cast<std::size_t>(count), '0'); }

// The rows a terminal shows as text, without their trailing blanks.
std::vector<std::string> RowsOf(const ScreenOracle& terminal) {
  std::vector<std::string> rows;
  for (int row = 1; row <= terminal.Rows(); ++row) {
    std::string text;
    for (int column = 1; column <= terminal.Columns(); ++column) {
      char32_t glyph = terminal.At(row, column).glyph;
      if (glyph == kRightHalf) continue;
      if (glyph == 0) glyph = U' ';
      std::string utf8;
      AppendUtf8(utf8, glyph);
      text += utf8;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    rows.push_back(text);
  }
  return rows;
}

// What xterm (379, c132 on) shows after each case's output and then the
// output after it, taken once from a real xterm under Xvfb through its
// print-screen sequence: a terminal that is sent the model's repaint instead
// of the output before must show the same. The pending wrap at the last
// column, origin mode, DECRC, DECCOLM, REP, line drawing, insert mode; and
// (read off a screenshot of xterm 379 with its default settings) a repeat
// with a control before it, a wide character written, erased, deleted or
// pushed on in half (the other half goes blank), a move up in the region,
// a mode list with a mode left out or the mode not first.
TEST(ChildScreenTest, TheRepaintShowsWhatXtermShows) {
  struct Case {
    const char* what;
    std::string before, after;
    std::vector<std::string> xterm;  // its four rows
  } cases[] = {
      {"backspace after the last column", Zeros(79) + "Z\b", "Y", {Zeros(78) + "YZ", "", "", ""}},
      {"a write after the last column wraps",
       Zeros(79) + "Z",
       "next",
       {Zeros(79) + "Z", "next", "", ""}},
      {"erase at the last column", Zeros(79) + "Z\x1b[K", "W", {Zeros(79) + "W", "", "", ""}},
      {"a cursor move from the last column",
       Zeros(79) + "Z\x1b[D",
       "Q",
       {Zeros(78) + "QZ", "", "", ""}},
      {"a tab from the last column", Zeros(79) + "Z\t", "T", {Zeros(79) + "Z", "T", "", ""}},
      {"origin mode comes back with the cursor",
       "\x1b[2;4r\x1b[?6h\x1b"
       "7\x1b[?6l\x1b"
       "8",
       "\x1b[HX",
       {"", "X", "", ""}},
      {"origin mode in a region",
       "\x1b[2;4r\x1b[?6h\x1b[2;3Hin",
       "\x1b[1;1Hhome",
       {"", "home", "  in", ""}},
      {"a column switch clears", "OLD-1\r\nOLD-2\r\n\x1b[?3l", "NEW", {"NEW", "", "", ""}},
      {"a repeat wraps", Zeros(76) + "ab\x1b[5b", "!", {Zeros(76) + "abbb", "bbb!", "", ""}},
      {"line drawing in G0",
       "\x1b(0lqqk",
       "xq",
       {"\u250c\u2500\u2500\u2510\u2502\u2500", "", "", ""}},
      {"insert mode", "abcdef\x1b[1;3H\x1b[4h", "XY", {"abXYcdef", "", "", ""}},
      {"auto-wrap off",
       "\x1b[?7l\x1b[1;75H0123456789",
       "ABC",
       {std::string(74, ' ') + "01234C", "", "", ""}},
      {"a repeat after a return writes nothing", "a\r\x1b[3b", "|", {"|", "", "", ""}},
      {"a wide character written over in its second half", "a\u4e2d\bm", "|", {"a m|", "", "", ""}},
      {"erased in its second half", "b\u4e2d\b\x1b[X", "|", {"b |", "", "", ""}},
      {"written over in its first half", "c\u4e2d\x1b[2Dm", "|", {"cm|", "", "", ""}},
      {"a character deleted at a second half",
       "d\u4e2d\u4e2d\x1b[3D\x1b[P",
       "|",
       {"d |", "", "", ""}},
      {"a blank inserted at a second half",
       "e\u4e2d\u4e2d\x1b[3D\x1b[@",
       "|",
       {"e | \u4e2d", "", "", ""}},
      {"insert mode set off in a list with a mode left out",
       "\x1b[4hab\r\x1b[;4lX",
       "",
       {"Xb", "", "", ""}},
      {"auto-wrap set off second in a list",
       "\x1b[?25;7l\x1b[1;78Habcde",
       "",
       {std::string(77, ' ') + "abe", "", "", ""}},
      {"a move up inside the scroll region stops at its top",
       "\x1b[2;4r\x1b[3;1H\x1b[5A",
       "X",
       {"", "X", "", ""}},
  };
  for (const Case& c : cases) {
    ChildScreen model(4, 80);
    model.Feed(c.before);
    ScreenOracle terminal(80, 4);
    terminal.Feed(model.PopupModes() + model.Restore());
    terminal.Feed(c.after);
    EXPECT_EQ(RowsOf(terminal), c.xterm) << c.what;
  }
  // A wide character in the last two columns, and text after it in the same
  // write: the text begins the next row.
  ChildScreen wide(4, 80);
  wide.Feed(Zeros(78) + "\xe4\xb8\xad" + "ab!");
  ScreenOracle terminal(80, 4);
  terminal.Feed(wide.Restore());
  EXPECT_EQ(RowsOf(terminal)[1], "ab!");
}

// Once a pop-up has written on the terminal, the program's last character
// is no longer the one before a repeat there: the repeat writes nothing,
// and the model, told so, paints again what the terminal shows.
TEST(ChildScreenTest, ARepeatRightAfterAPopupWritesNothing) {
  constexpr int kRows = 24, kColumns = 80;
  ChildScreen model(kRows, kColumns);
  ScreenOracle terminal(kColumns, kRows);
  model.Feed("ab");
  terminal.Feed("ab");
  terminal.Feed(model.PopupModes() + PopupFrame(model, kRows, kColumns) + model.Restore());
  model.TerminalWrittenOver();
  model.Feed("\x1b[3b!");
  terminal.Feed("\x1b[3b!");
  EXPECT_EQ(RowsOf(terminal)[0], "ab!");
  ScreenOracle repainted(kColumns, kRows);
  repainted.Feed(model.Restore());
  EXPECT_EQ(DiffScreens(repainted.Screen(), terminal.Screen()), "");
}

// Random output, then a pop-up as the host draws one (on the alternate
// screen over a program on the normal one; over a full-screen program on its
// screen, with the cells drawn over painted again), then more output: the
// terminal (decoded by the screen oracle) shows what the same output shows
// without the pop-up, cell for cell, blanks and cursor included. (No DECSC
// and DECRC: the oracle's libvterm does not restore origin mode as xterm
// does; the xterm table above has them. The output after the pop-up does
// not begin with a repeat, which the pop-up's writing leaves nothing to
// repeat on the terminal: a test of its own above.)
TEST(ChildScreenTest, RandomOutputThroughAPopupShowsAsWithoutIt) {
  const std::vector<std::string> pieces = {"text ",
                                           "more text",
                                           "\r\n",
                                           "\n",
                                           "\r",
                                           "\b",
                                           "\t",
                                           "\x1b[K",
                                           "\x1b[1K",
                                           "\x1b[2K",
                                           "\x1b[J",
                                           "\x1b[1J",
                                           "\x1b[2J",
                                           "\x1b[H",
                                           "\x1b[5;10H",
                                           "\x1b[3A",
                                           "\x1b[2B",
                                           "\x1b[7C",
                                           "\x1b[4D",
                                           "\x1b[3;8r",
                                           "\x1b[r",
                                           "\x1b[2L",
                                           "\x1b[M",
                                           "\x1b[3P",
                                           "\x1b[2@",
                                           "\x1b[4X",
                                           "\x1bM",
                                           "\x1b"
                                           "D",
                                           "\x1b[?6h",
                                           "\x1b[?6l",
                                           "\x1b[?7l",
                                           "\x1b[?7h",
                                           "\x1b[4h",
                                           "\x1b[4l",
                                           "\x1b[31m",
                                           "\x1b[1;44m",
                                           "\x1b[7m",
                                           "\x1b[0m",
                                           "\x1b[38;5;200m",
                                           "\x1b[48;2;10;20;30m",
                                           "\x1b[5m",
                                           "\x1b(0lqk\x1b(B",
                                           "\xe4\xb8\xad",
                                           "\xc3\xa9",
                                           "\x1b[1;80H",
                                           "\x1b[24;79H",
                                           "Z",
                                           "\x1b[?25l",
                                           "\x1b[?25h",
                                           "\x1b[S",
                                           "\x1b[T",
                                           "\x1b[10G",
                                           "\x1b[6d",
                                           "\x1b[b",
                                           "\x1b[7b",
                                           "\x1b[300b"};
  constexpr int kRows = 24, kColumns = 80;
  std::mt19937 random(16);
  for (int round = 0; round < 200; ++round) {
    bool alternate = round % 2 == 1;
    std::string before = alternate ? "\x1b[?1049h" : "", after;
    for (int i = 0; i < 40; ++i) before += pieces[random() % pieces.size()];
    auto isRepeat = [](const std::string& piece) {
      return piece.starts_with("\x1b[") && piece.ends_with('b');
    };
    for (int i = 0; i < 10; ++i) {
      const std::string* piece = &pieces[random() % pieces.size()];
      while (i == 0 && isRepeat(*piece)) piece = &pieces[random() % pieces.size()];
      after += *piece;
    }
    ChildScreen model(kRows, kColumns);
    model.Feed(before);
    ScreenOracle expected(kColumns, kRows), actual(kColumns, kRows);
    expected.Feed(before);
    actual.Feed(before);
    // The pop-up: a box drawn from video memory filled from the model.
    std::vector<uint8_t> touched(static_cast<std::size_t>(kRows * kColumns), 0);
    for (int row = 3; row <= 8; ++row)
      for (int column = 5; column <= 40; ++column)
        touched[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] = 1;
    std::string popup = model.PopupModes();
    if (!model.OnAlternateScreen()) popup += "\x1b[?1047h" + model.PaintAll();
    popup += PopupFrame(model, kRows, kColumns);
    popup += model.OnAlternateScreen() ? model.Paint(touched, kColumns) : "\x1b[?1047l";
    popup += model.ModesBack();
    actual.Feed(popup);
    expected.Feed(after);
    actual.Feed(after);
    // libvterm's DECRC (ESC 8) restores the cursor's visibility, which a DEC
    // terminal and xterm do not save; the visibility is left to the mode tests.
    ShownScreen shown = actual.Screen(), meant = expected.Screen();
    shown.cursorVisible = meant.cursorVisible;
    std::string diff = DiffScreens(shown, meant);
    EXPECT_EQ(diff, "") << "round " << round << (alternate ? " (alternate screen)" : "")
                        << "\nbefore: " << Printable(before) << "\npop-up: " << Printable(popup)
                        << "\nafter: " << Printable(after);
    if (!diff.empty()) break;
  }
}

}  // namespace
}  // namespace tavik
