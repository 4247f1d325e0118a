// The terminfo reading, on the entries every Debian machine has and on two
// made for the test (a dvtm-like one whose bright colours are 256-colour
// codes, and one that cannot move its cursor).
#include "platform/linux/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/glyph_table.h"
#include "platform/testing/scoped_variable.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

// CapabilitiesOf keeps just the parameters of what setaf and setab expand to: colour 9 of
// xterm-256color expands to ESC [ 91 m and is stored as "91". The entry's 256 colours are cut to
// the 16 the arrays hold.
TEST(Terminfo, ColoursAndTheAlternateScreenFromTheEntry) {
  TerminalCapabilities xterm = CapabilitiesOf("xterm-256color");
  ASSERT_TRUE(xterm.entryFound);
  EXPECT_TRUE(xterm.canMoveCursor);
  EXPECT_EQ(xterm.colours, 16);
  EXPECT_EQ(xterm.foreground[3], "33");
  EXPECT_EQ(xterm.foreground[9], "91");
  EXPECT_EQ(xterm.background[12], "104");
  // Searched for and not compared, since an entry's smcup may carry further sequences and
  // CapabilitiesOf keeps the string whole.
  EXPECT_NE(xterm.enterAlternateScreen.find("\x1b[?1049h"), std::string::npos);
  EXPECT_TRUE(xterm.erasesInBackground);
  EXPECT_TRUE(xterm.scrollsRegions);

  TerminalCapabilities screen = CapabilitiesOf("screen");
  ASSERT_TRUE(screen.entryFound);
  EXPECT_EQ(screen.colours, 8);
  EXPECT_FALSE(screen.erasesInBackground);  // its entry has no bce
  EXPECT_TRUE(screen.scrollsRegions);

  // No entry: today's codes, an xterm's.
  TerminalCapabilities unknown = CapabilitiesOf("no-such-terminal-at-all");
  EXPECT_FALSE(unknown.entryFound);
  EXPECT_TRUE(unknown.canMoveCursor);
  EXPECT_EQ(unknown.colours, 16);
  EXPECT_EQ(unknown.enterAlternateScreen, "\x1b[?1049h");

  // All three return before setupterm is called; null is turned into an empty name first.
  EXPECT_FALSE(CapabilitiesOf("dumb").canMoveCursor);
  EXPECT_FALSE(CapabilitiesOf("").canMoveCursor);
  EXPECT_FALSE(CapabilitiesOf(nullptr).canMoveCursor);
}

TEST(Terminfo, EntriesMadeForTheTest) {
  if (std::system("command -v tic >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no tic to compile entries";
  fs::path dir = fs::temp_directory_path() / ("tavik-terminfo-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // tic reads it. In setaf a colour below 8 gives 3 and its digit (1 becomes 31); from 8 on it
  // gives 38;5; and the number.
  std::ofstream(dir / "entries.src")
      << "tavik-dvtm|bright colours as 256-colour codes,\n"
         "\tcolors#256, cup=\\E[%i%p1%d;%p2%dH, smcup=\\E[?1049h, rmcup=\\E[?1049l,\n"
         "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m,\n"
         "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48;5;%p1%d%;m,\n"
         "tavik-nocup|no cursor addressing,\n"
         "\tcolors#8, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,\n";
  std::string compile =
      "tic -x -o '" + dir.string() + "' '" + (dir / "entries.src").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  // ncurses looks in the TERMINFO directory ahead of the system's, so this has to be set before
  // the entries are asked for.
  ScopedVariable terminfo("TERMINFO", dir.c_str());

  TerminalCapabilities dvtm = CapabilitiesOf("tavik-dvtm");
  ASSERT_TRUE(dvtm.entryFound);
  EXPECT_EQ(dvtm.foreground[1], "31");
  EXPECT_EQ(dvtm.foreground[14], "38;5;14");  // yellow where 93 is not understood
  EXPECT_EQ(dvtm.background[9], "48;5;9");

  TerminalCapabilities noCursor = CapabilitiesOf("tavik-nocup");
  ASSERT_TRUE(noCursor.entryFound);
  EXPECT_FALSE(noCursor.canMoveCursor);
  EXPECT_FALSE(noCursor.scrollsRegions);
  // With neither smcup nor rmcup in the entry, the xterm sequences the struct starts with are
  // replaced by empty strings.
  EXPECT_TRUE(noCursor.enterAlternateScreen.empty());
  fs::remove_all(dir);
}

// The index is a PC character byte and the element is what the locale shows for it: é is 82h on
// the PC and E9h in Latin-1. Box-drawing characters, which Latin-1 lacks, become ASCII
// look-alikes.
TEST(GlyphTable, TheLocalesCharacterSetOrTheNearestAscii) {
  EXPECT_EQ(GlyphTableOf("UTF-8"), nullptr);
  auto latin1 = GlyphTableOf("ISO-8859-1");
  ASSERT_NE(latin1, nullptr);
  EXPECT_EQ((*latin1)[0x82], "\xe9");  // é as Latin-1 has it
  EXPECT_EQ((*latin1)['A'], "A");
  EXPECT_EQ((*latin1)[0xC9], "+");  // ╔
  EXPECT_EQ((*latin1)[0xCD], "=");  // ═
  EXPECT_EQ((*latin1)[0xB3], "|");  // │
  EXPECT_EQ((*latin1)[0xB1], "#");  // ▒
  auto ascii = GlyphTableOf("ANSI_X3.4-1968");
  ASSERT_NE(ascii, nullptr);
  for (int byte = 0; byte < 256; ++byte) {
    const std::string& shown = (*ascii)[static_cast<std::size_t>(byte)];
    // Asserted first because an empty string would pass the next check: its shown[0] is a zero
    // byte.
    ASSERT_EQ(shown.size(), 1u) << byte;
    EXPECT_LT(static_cast<unsigned char>(shown[0]), 0x80u) << byte;
  }
  EXPECT_EQ((*ascii)[0x82], "e");  // é, its accent dropped
}

// The other direction: the index is a byte in the locale's own set and the element its UTF-8 form,
// so E9h becomes the two bytes C3h A9h.
TEST(GlyphTable, TypedBytesOfTheLocaleAsUtf8) {
  EXPECT_EQ(TypedTableOf("UTF-8"), nullptr);
  auto latin1 = TypedTableOf("ISO-8859-1");
  ASSERT_NE(latin1, nullptr);
  EXPECT_EQ((*latin1)[0xE9], "\xc3\xa9");  // é
  EXPECT_EQ((*latin1)['x'], "x");
  EXPECT_EQ(TypedTableOf("EUC-JP"), nullptr);  // not a set of single bytes
}

}  // namespace
}  // namespace tavik
