// Reads the item part of a menu file: items, passwords, context keywords,
// timed runs and the settings lines; then colours the screen. Also the time
// texts of timed-run lines. The checker of menu files (menu_check.h) reads
// through the same code, line by line, and is told what each line was.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/runtime_state.h"

namespace tavik::runtime {

// What a line of the item part is, by the first rule that applies to it.
enum class MenuLineKind {
  kShort,           // two characters or fewer: ignored
  kComment,         // "{" in column 1
  kContextKeyword,  // "=" in column 1
  kItem,            // "=" in column 2: a file to show, a sub-menu or a device text
  kCommandItem,     // ">" in column 2
  kPassword,        // "#" in column 1
  kTimedRun,        // "@" in column 1
  kSetting,         // a keyword line of the settings
  kIgnored,         // any other line: matches no keyword and is ignored
};

enum class Setting {
  kCommandDisk,
  kNoAltX,
  kNoAltD,
  kUserLog,
  kHotkeyName,
  kHotkeyCode,
  kForeground,
  kBackground,
  kLeft,
  kRight,
  kTop,
  kBottom,
};

// A keyword line and where its value stands: columns `firstColumn` on, at
// most `columns` of them. A flag (no columns) matches only the whole line.
struct SettingLine {
  Setting setting;
  std::string_view keyword;
  std::size_t firstColumn;
  std::size_t columns;
};
// In the order the loader tests them.
inline constexpr std::array<SettingLine, 12> kSettingLines{{
    {Setting::kCommandDisk, "COMMAND-DISK=", 14, 1},
    {Setting::kNoAltX, "NO-ALT-X", 0, 0},
    {Setting::kNoAltD, "NO-ALT-D", 0, 0},
    {Setting::kUserLog, "USER-LOG", 0, 0},
    {Setting::kHotkeyName, "HOTKEY=", 8, 7},
    {Setting::kHotkeyCode, "HOTKEY-CODE=", 13, 5},
    {Setting::kForeground, "FOREGROUND=", 12, 2},
    {Setting::kBackground, "BACKGROUND=", 12, 2},
    {Setting::kLeft, "LEFT=", 6, 2},
    {Setting::kRight, "RIGHT=", 7, 2},
    {Setting::kTop, "TOP=", 5, 2},
    {Setting::kBottom, "BOTTOM=", 8, 2},
}};

// What the loader made of one line.
struct MenuLineRead {
  MenuLineKind kind = MenuLineKind::kIgnored;
  const SettingLine* setting = nullptr;  // the keyword of a setting line
  int time = 0;                          // the time of a timed-run line, as HHMM
};

// Reads one line of the item part (cut to 79 characters) into `slot` and the
// settings, as the loader does.
// `wide` holds, beside each column of a line of a UTF-8 file, the character
// the code page lacks (empty when no column needs one): a name or keyword in
// another script is kept as written.
MenuLineRead ReadMenuLine(RuntimeState& state, MenuItem& slot, std::string_view line,
                          std::span<const WideChar> wide = {});

// Told of each line the loader reads: its number in the item part (1-50),
// the line as kept, whether it was longer, and what it was.
using MenuLineObserver =
    std::function<void(int number, std::string_view line, bool cut, const MenuLineRead& read)>;

// Where the loader's lines come from: the open menu file, or a text held in
// memory (the editor's). Each line comes cut to 79 characters.
class MenuLines {
 public:
  virtual ~MenuLines() = default;
  virtual bool AtEnd() = 0;
  virtual std::string_view Next() = 0;
  // True when the line given last was longer than 79 characters.
  virtual bool LastWasCut() const = 0;
  // Beside each column of the line given last, its character where the code
  // page lacks it; empty when no column needs one.
  virtual std::span<const WideChar> LastWide() const { return {}; }
};

// Reads from `lines` to their end or to the 50th line; fills the item table
// and the settings. Nothing on the screen changes.
void ReadMenuItems(RuntimeState& state, MenuLines& lines, const MenuLineObserver& observer = {});

// Reads from `reader` (positioned just after the screen part) to the end or
// to the 50th line; fills the item table and the settings; every cell of the
// screen gets the menu colours. The caller closes the file.
void LoadMenuItems(RuntimeState& state, Platform& platform, TextReader& reader);

// The time of a text such as "0730", "9:30", "2:15" or "30PM" as HHMM. A time
// written as H:MM with an hour from 1 to 6 is taken as afternoon unless the
// 24-hour clock is used.
int ParseClockTime(std::string_view text, bool twentyFourHourClock = false);

// The level of an item or password text ending in "(nn)", or kNoLevel.
int LevelSuffix(std::string_view text);

// The text of an item or password without its level suffix and the blanks
// before it; the text itself when it has no level.
std::string_view WithoutLevel(std::string_view text);

// A command with a directory (">\UTIL\LIST.COM"): split at its last
// backslash that is not its last character, `command` keeps what follows (at
// most 30 characters) and the part before is returned, with the home drive
// put in front when it names none ("\UTIL" becomes "C:\UTIL"). Nullopt, and
// the command as it was, without such a backslash.
std::optional<std::string> SplitItemDirectory(std::string& command, uint8_t homeDrive);

// A device item's text: what is sent, before its last ">", and the target
// after it (at most 30 characters); nullopt when it has no such ">".
struct DeviceText {
  std::string_view sent;
  std::string_view target;
};
std::optional<DeviceText> SplitDeviceText(std::string_view text);

}  // namespace tavik::runtime
