// The table of terminal modes, and the bytes that switch them for a pop-up and back.
#include "platform/linux/terminal_modes.h"

namespace tavik {

const std::array<ModeEntry, kModeCount> kModeTable = {{
    {"origin", 6, true, "\x1b[?6h", "\x1b[?6l", false, PopupNeeds::kOff},
    {"auto-wrap", 7, true, "\x1b[?7h", "\x1b[?7l", true, PopupNeeds::kOn},
    {"insert", 4, false, "\x1b[4h", "\x1b[4l", false, PopupNeeds::kOff},
    {"reverse screen", 5, true, "\x1b[?5h", "\x1b[?5l", false, PopupNeeds::kOff},
    {"cursor keys", 1, true, "\x1b[?1h", "\x1b[?1l", false, PopupNeeds::kOff},
    {"keypad", 66, true, "\x1b=", "\x1b>", false, PopupNeeds::kOff},
    {"X10 mouse", 9, true, "\x1b[?9h", "\x1b[?9l", false, PopupNeeds::kOff},
    {"mouse", 1000, true, "\x1b[?1000h", "\x1b[?1000l", false, PopupNeeds::kOff},
    {"highlight mouse", 1001, true, "\x1b[?1001h", "\x1b[?1001l", false, PopupNeeds::kOff},
    {"button mouse", 1002, true, "\x1b[?1002h", "\x1b[?1002l", false, PopupNeeds::kOff},
    {"any-motion mouse", 1003, true, "\x1b[?1003h", "\x1b[?1003l", false, PopupNeeds::kOff},
    {"focus reports", 1004, true, "\x1b[?1004h", "\x1b[?1004l", false, PopupNeeds::kOff},
    {"UTF-8 mouse", 1005, true, "\x1b[?1005h", "\x1b[?1005l", false, PopupNeeds::kOff},
    {"SGR mouse", 1006, true, "\x1b[?1006h", "\x1b[?1006l", false, PopupNeeds::kOff},
    {"urxvt mouse", 1015, true, "\x1b[?1015h", "\x1b[?1015l", false, PopupNeeds::kOff},
    {"marked pastes", 2004, true, "\x1b[?2004h", "\x1b[?2004l", false, PopupNeeds::kOn},
    // The pop-up's frames show and hide the cursor as they need; it comes back as it was.
    {"cursor visible", 25, true, "\x1b[?25h", "\x1b[?25l", true, PopupNeeds::kAsItIs},
    // A pop-up waits until an update the program began has ended.
    {"synchronized update", 2026, true, "", "", false, PopupNeeds::kAsItIs},
}};

TerminalModes::TerminalModes() {
  for (std::size_t i = 0; i < kModeCount; ++i) on[i] = kModeTable[i].startsOn;
}

bool TerminalModes::Set(int number, bool isPrivate, bool value) {
  for (std::size_t i = 0; i < kModeCount; ++i) {
    if (kModeTable[i].number == number && kModeTable[i].isPrivate == isPrivate) {
      on[i] = value;
      return true;
    }
  }
  return false;
}

namespace {

bool PopupValue(const ModeEntry& entry, bool current) {
  switch (entry.popup) {
    case PopupNeeds::kOff:
      return false;
    case PopupNeeds::kOn:
      return true;
    case PopupNeeds::kAsItIs:
      break;
  }
  return current;
}

}  // namespace

std::string ModesForPopup(const TerminalModes& modes) {
  std::string bytes;
  if (modes.scrollTop != 0) bytes += "\x1b[r";
  for (std::size_t i = 0; i < kModeCount; ++i) {
    const ModeEntry& entry = kModeTable[i];
    bool wanted = PopupValue(entry, modes.on[i]);
    if (wanted != modes.on[i]) bytes += wanted ? entry.on : entry.off;
  }
  // The pop-up's frames write code page 437 glyphs as UTF-8 through G0.
  bytes += "\x1b(B\x0F";
  return bytes;
}

std::string ModesAfterPopup(const TerminalModes& modes, std::size_t first, std::size_t end) {
  std::string bytes;
  for (std::size_t i = first; i < end; ++i) {
    const ModeEntry& entry = kModeTable[i];
    bool during = PopupValue(entry, modes.on[i]);
    // The cursor's visibility is always said: the frames may have changed it.
    if (during != modes.on[i] || i == kCursorVisible) bytes += modes.on[i] ? entry.on : entry.off;
  }
  return bytes;
}

std::string CharacterSetsAfterPopup(const CharacterSets& sets) {
  std::string bytes;
  constexpr std::array<char, 4> kSlots = {'(', ')', '*', '+'};
  for (std::size_t i = 0; i < kSlots.size(); ++i) {
    if (i == 0 || sets.designated[i] != 'B') {
      bytes += '\x1b';
      bytes += kSlots[i];
      bytes += sets.designated[i];
    }
  }
  if (sets.shiftedOut) bytes += '\x0E';
  return bytes;
}

}  // namespace tavik
