// What the terminal's terminfo entry says of it: whether it can move its
// cursor, how many colours it has, the colour codes and the alternate
// screen. Knows nothing of keys: those are decoded the same way whatever the
// terminal is.
#pragma once

#include <array>
#include <string>

namespace tavik {

struct TerminalCapabilities {
  std::string name;           // TERM, as it was set
  bool entryFound = false;    // false: today's codes, as for an xterm
  bool canMoveCursor = true;  // false for TERM=dumb, unset, or an entry without cursor addressing
  int colours = 16;           // the entry's number of colours (16 when it has more)
  // The SGR parameters ("31", "91", "38;5;9") of each of the 16 colours, as
  // foreground and as background; empty where the usual codes serve.
  std::array<std::string, 16> foreground;
  std::array<std::string, 16> background;
  // Erased cells take the current background colour (bce); and the terminal
  // has a scroll region (csr). Both as for an xterm when no entry is found.
  bool erasesInBackground = true;
  bool scrollsRegions = true;
  // Into the alternate screen and back out; empty when the terminal has none.
  std::string enterAlternateScreen = "\x1b[?1049h";
  std::string leaveAlternateScreen = "\x1b[?1049l";
};

// The capabilities of the terminal named `term` (the value of TERM; null
// when it is not set), read from the terminfo database.
TerminalCapabilities CapabilitiesOf(const char* term);

}  // namespace tavik
