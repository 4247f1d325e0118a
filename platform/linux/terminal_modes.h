// The terminal modes a hosted program may set that change what the terminal
// sends or how it writes, kept in one table: how each is set, what a
// terminal starts with, and how a pop-up needs it while it draws. The same
// table gives the bytes that make the terminal ready for a pop-up and the
// bytes that put the program's modes back after it. Knows nothing of
// libvterm, of the screen's cells or of file descriptors.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavik {

enum class PopupNeeds { kOff, kOn, kAsItIs };

struct ModeEntry {
  std::string_view name;
  int number;      // as set with CSI ? N h (private) or CSI N h; 0: no such number
  bool isPrivate;  // a DEC private mode (CSI ?)
  std::string_view on, off;
  bool startsOn;
  PopupNeeds popup;
};

// The rows of the table, in the order their bytes are sent. Origin mode
// comes first of all: setting it moves the cursor home, so the cursor is
// placed after it.
enum ModeIndex : std::size_t {
  kOriginMode,
  kAutoWrap,
  kInsertMode,
  kReverseScreen,
  kCursorKeys,
  kKeypad,
  kMouseX10,
  kMouseNormal,
  kMouseHighlight,
  kMouseButtons,
  kMouseAny,
  kFocusReports,
  kMouseUtf8,
  kMouseSgr,
  kMouseUrxvt,
  kPasteMarks,
  kCursorVisible,
  kSynchronized,
  kModeCount
};

extern const std::array<ModeEntry, kModeCount> kModeTable;

// The code page of each of G0-G3 and whether G1 is shifted in (SO).
struct CharacterSets {
  std::array<char, 4> designated = {'B', 'B', 'B', 'B'};
  bool shiftedOut = false;
};

// The program's settings the screen model keeps to itself.
struct TerminalModes {
  TerminalModes();
  std::array<bool, kModeCount> on{};
  int scrollTop = 0;  // 0: the whole screen
  int scrollBottom = 0;
  int cursorShape = -1;  // DECSCUSR; -1 when never set
  CharacterSets sets;

  bool Is(ModeIndex mode) const { return on[mode]; }
  // A CSI h or l with one parameter; false when the table has no such mode.
  bool Set(int number, bool isPrivate, bool value);
};

// The bytes that put every mode of the table into the state a pop-up draws
// in, from where the program left them.
std::string ModesForPopup(const TerminalModes& modes);
// The bytes that put the modes of the table from `first` to before `end`
// back from the pop-up's state to the program's.
std::string ModesAfterPopup(const TerminalModes& modes, std::size_t first = 0,
                            std::size_t end = kModeCount);
// The character sets back as the program had them.
std::string CharacterSetsAfterPopup(const CharacterSets& sets);

}  // namespace tavik
