// The runtime's one state record: the settings and item table read from the
// menu files, the menu stack, the key being handled, the viewer's and the
// timed run's fields. Created at start and kept for the life of the program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/text_reader.h"
#include "platform/text_screen.h"
#include "runtime/core/line_index.h"

namespace tavik {
class Machine;
}

namespace tavik::runtime {

struct ResidentManager;

inline constexpr int kMaxItems = 50;
inline constexpr std::size_t kMaxItemText = 30;
inline constexpr int kMenuStackSize = 10;
inline constexpr int kNoScheduledTime = 4801;
inline constexpr int kNoLevel = 100;

// Internal key codes carried in `keyCode` besides the typed characters.
inline constexpr uint8_t kKeyEsc = 27;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyTopMenu = 254;
inline constexpr uint8_t kKeyReadFile = 251;
inline constexpr uint8_t kKeyTimedRun = 252;
inline constexpr uint8_t kKeyLineUp = 5;
inline constexpr uint8_t kKeyLineDown = 24;
inline constexpr uint8_t kKeyPageUp = 18;
inline constexpr uint8_t kKeyPageDown = 3;
inline constexpr uint8_t kKeyDeleteLeft = 19;
inline constexpr uint8_t kKeyFind = 6;
inline constexpr uint8_t kKeyFindNext = 14;

// What an extended key is at a menu and in a shown file, by its scan code:
// an Alt function carried out (Alt-S, Alt-F1, Alt-X, Alt-D), one of the
// internal codes above (Home, Alt-R, the arrows, the page keys), or else the
// character of the same code, so that F7 chooses the item of the key A.
inline constexpr bool IsAltFunction(uint8_t scanCode) {
  return scanCode == scan::kAltS || scanCode == scan::kAltF1 || scanCode == scan::kAltX ||
         scanCode == scan::kAltD;
}
inline constexpr std::optional<uint8_t> InternalKeyOf(uint8_t scanCode) {
  switch (scanCode) {
    case scan::kHome:
      return kKeyTopMenu;
    case scan::kAltR:
      return kKeyReadFile;
    case scan::kUp:
      return kKeyLineUp;
    case scan::kDown:
      return kKeyLineDown;
    case scan::kPageUp:
      return kKeyPageUp;
    case scan::kPageDown:
      return kKeyPageDown;
    case scan::kLeft:
      return kKeyDeleteLeft;
    default:
      return std::nullopt;
  }
}
inline constexpr bool CountsAsCharacter(uint8_t scanCode) {
  return !IsAltFunction(scanCode) && !InternalKeyOf(scanCode);
}

inline constexpr const char* kProductName = "TAVIK";

using ItemText = Text<kMaxItemText>;
using MenuName = Text<12>;

struct MenuItem {
  uint8_t key = 0;  // upper-cased; 0 = none
  ItemText text;    // upper-cased; its first character tells the slot's kind
  // For a ">" item, the same text with the command as the author wrote it:
  // commands and file names on this system are case-sensitive.
  ItemText command;
};

// The menu file or text file being read; shared by the loader and the viewer.
struct TextFile {
  TextFile(Files& files, Process& process) : reader(files, process) {}
  TextReader reader;
  FileHandle handle = -1;
  bool open = false;
};

struct RuntimeState {
  explicit RuntimeState(Platform& platform) : textFile(platform.files, platform.process) {}

  // The resident manager and the machine it hooks (Alt-X asks them).
  ResidentManager* resident = nullptr;
  Machine* machine = nullptr;
  // The report of a fatal error that ended a pop-up; the copy unloaded and
  // the interrupted program went on, and the report is written again when
  // the program ends.
  std::string popupFault;
  // What a user who has no top menu file yet can do, told after the refusal
  // (where the program looked, the examples, the editor); empty for none.
  std::string missingMenuAdvice;

  // Modes and menus.
  bool menuMode = false;
  MenuName currentMenu;
  MenuName topMenu;
  Text<8> residentName = "MENU";
  std::array<MenuName, kMenuStackSize> menuStack{};
  int menuDepth = 0;
  std::string homeDirectory;    // where menu files and help screens are opened
  std::string callerDirectory;  // current when the activation began

  // Settings from keyword lines.
  uint8_t commandDisk = 'C';
  bool noAltX = false;
  bool noAltD = false;
  bool userLog = false;
  Text<7> hotkeyName = "ALT-N";
  uint16_t hotkeyCode = 0x0831;
  uint8_t foreground = 3;
  uint8_t background = 8;
  uint8_t windowLeft = 1;
  uint8_t windowRight = 80;
  uint8_t windowTop = 1;
  uint8_t windowBottom = 25;

  // The item table of the menu file read last.
  std::array<MenuItem, kMaxItems> items{};
  bool hasPassword = false;
  bool hasContextKeywords = false;
  uint8_t promptAttribute = 0x38;

  // Keys and the choice.
  uint8_t keyCode = 0;
  uint8_t chosenKey = 0;
  ItemText selectedText;
  ItemText selectedCommand;  // the chosen ">" item as written
  bool redrawMenu = false;
  bool enteredSubMenu = false;
  bool contextView = false;
  bool viewerActive = false;
  bool echoInput = true;

  // The screen as it was when the activation began.
  std::array<uint8_t, 4000> screenSave{};
  std::array<WideChar, 2000> screenSaveWide{};  // what its cells hold beside their bytes
  CursorState savedCursor;
  // What the last prompt wrote past the window's last column (a prompt longer
  // than the window is written whole): its first screen cell, 0-based (-1:
  // none), its characters and their attribute.
  int promptOverrunCell = -1;
  std::string promptOverrun;
  uint8_t promptOverrunAttribute = 0;

  // Viewer and word search. Row 1 of the text area shows line topLine (below
  // 1 after a search from the top, whose rows above line 1 are blank), and
  // the file is read up to lastLine, the last line shown: a short last page
  // leaves blank rows below it.
  int topLine = 1;
  int lastLine = 0;
  // The rows of the text area the viewer pages by: all of them, or as many as
  // a terminal smaller than the screen shows at once.
  int pageRows = 24;
  // Where the lines of the file shown start, and its size when last opened.
  LineIndex lineIndex;
  int64_t viewedFileSize = 0;
  // Found when the file was first opened; paging back opens it again.
  std::optional<TextEncoding> viewedEncoding;
  // The text holds no Ctrl-Z before this offset, as far as it was read.
  int64_t viewedClearOfCtrlZ = 0;
  // After End the numbers of the lines shown are not known (the last page
  // was found by reading back from the end): topLine and lastLine then count
  // from an arbitrary start, and lines are found by where they start, as
  // recentStarts remembers it for the lines read last.
  bool linesFromEnd = false;
  struct LineStart {
    int line = 0;
    int64_t offset = -1;
  };
  std::array<LineStart, 32> recentStarts{};
  // The word as typed and upper-cased, in columns, and beside each column the
  // character it stands for where the code page lacks it (none: no column
  // needs one).
  Text<20> searchWord;
  Text<20> searchKey;
  std::array<WideChar, 20> searchWide{};
  bool searchHasWide = false;

  // Passwords and access level.
  // The answer, cut to 12 characters or to the longest password of the file.
  Text<79> typedPassword;
  Text<79> passwordKey;
  int userLevel = kNoLevel;

  // Times of day as HHMM; 2400 added for the next day.
  int nowTime = 0;
  int lastRunTime = 0;
  int scheduledTime = kNoScheduledTime;
  Text<60> scheduledItem = "> ";
  bool twentyFourHourClock = false;
  // A timed run fell due while a file was shown: the menu carries it out.
  bool timedRunDue = false;
  // The key wait gave kKeyTimedRun because the run is due, not because a key
  // of that code (a typed CP437 character) was read.
  bool timedRunFired = false;

  TextFile textFile;
};

}  // namespace tavik::runtime
