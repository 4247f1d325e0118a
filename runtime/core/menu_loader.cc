// Reads the item part of a menu file.
#include "runtime/core/menu_loader.h"

#include <string>

#include "runtime/core/runtime_text.h"

namespace tavik::runtime {

namespace {

// Turns the lines of a menu file into the item table and the settings of the runtime state.
// LoadMenuItems wraps the open reader as a line source, ReadMenuItems empties the table and gives
// each line its own slot, and ReadMenuLine picks the line's kind from its first two characters,
// falling back to the keyword table. Columns are counted from 1 throughout. The remaining
// functions take texts apart: a clock time, a level suffix, a directory, a device target.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t count) {
  // A flag's first column is 0, and 0 - 1 wraps to the largest size_t, so a flag gets an empty
  // value here, as a short line does.
  if (first - 1 >= line.size()) return {};
  return line.substr(first - 1, count);
}

bool StartsWithKeyword(std::string_view upper, std::string_view keyword) {
  return upper.substr(0, keyword.size()) == keyword;
}

uint8_t LowByte(std::string_view value) { return static_cast<uint8_t>(NumberOfText(value) & 0xFF); }

void Apply(RuntimeState& state, const SettingLine& setting, std::string_view line) {
  std::string_view value = Columns(line, setting.firstColumn, setting.columns);
  switch (setting.setting) {
    case Setting::kCommandDisk:
      // nothing after the equals sign leaves the drive as it was
      if (!value.empty()) state.commandDisk = static_cast<uint8_t>(value[0]);
      break;
    case Setting::kNoAltX:
      state.noAltX = true;
      break;
    case Setting::kNoAltD:
      state.noAltD = true;
      break;
    case Setting::kUserLog:
      state.userLog = true;
      break;
    case Setting::kHotkeyName:
      state.hotkeyName = Text<7>::Cut(value);
      break;
    case Setting::kHotkeyCode:
      state.hotkeyCode = static_cast<uint16_t>(NumberOfText(value) & 0xFFFF);
      break;
    case Setting::kForeground:
      state.foreground = LowByte(value);
      break;
    case Setting::kBackground:
      state.background = LowByte(value);
      break;
    case Setting::kLeft:
      state.windowLeft = LowByte(value);
      break;
    case Setting::kRight:
      state.windowRight = LowByte(value);
      break;
    case Setting::kTop:
      state.windowTop = LowByte(value);
      break;
    case Setting::kBottom:
      state.windowBottom = LowByte(value);
      break;
  }
}

// Each keyword is tested in the order of the table; the last one that
// matches is the line's.
const SettingLine* ReadSetting(RuntimeState& state, std::string_view line) {
  std::string upper = UpperCaseText(line);
  const SettingLine* matched = nullptr;
  for (const SettingLine& setting : kSettingLines) {
    bool flag = setting.columns == 0;
    // Matching uses the upper-cased copy, but Apply gets the line as written: "COMMAND-DISK=d"
    // stores a small d.
    if (flag ? upper == setting.keyword : StartsWithKeyword(upper, setting.keyword)) {
      Apply(state, setting, line);
      matched = &setting;
    }
  }
  return matched;
}

// Columns of a line that name a file or a keyword. Where the line holds
// characters the code page lacks, the name is kept in UTF-8, as the file
// system and the words on the screen have it (only a-z upper-cased); cut to
// what a slot holds, never inside a character.
std::string NameColumns(std::string_view line, std::span<const WideChar> wide, std::size_t first,
                        std::size_t count, std::size_t most) {
  std::string_view columns = Columns(line, first, count);
  if (wide.empty()) return UpperCaseText(columns);
  std::string utf8;
  // The subspan needs one wide entry per column. Its offset stays in range because ReadMenuLine
  // passes first as 2 or 3 and only for lines longer than two characters.
  AppendUtf8OfColumns(columns, wide.subspan(first - 1, columns.size()), utf8);
  std::string upper = tavik::UpperCaseText(utf8, utf8.size());
  std::size_t keep = std::min(upper.size(), most);
  // A first dropped byte of the form 10xxxxxx means the cut fell inside a character, so the cut
  // moves back to that character's first byte.
  while (keep < upper.size() && keep > 0 && (static_cast<uint8_t>(upper[keep]) & 0xC0) == 0x80)
    --keep;
  return upper.substr(0, keep);
}

// The menu file read through its reader.
class ReaderLines : public MenuLines {
 public:
  explicit ReaderLines(TextReader& reader) : reader_(reader) {}
  bool AtEnd() override { return reader_.AtEnd(); }
  std::string_view Next() override { return reader_.ReadLineView(kMaxLineLength); }
  bool LastWasCut() const override { return reader_.LineWasCut(); }
  std::span<const WideChar> LastWide() const override { return reader_.LineWide(); }

 private:
  TextReader& reader_;
};

}  // namespace

MenuLineRead ReadMenuLine(RuntimeState& state, MenuItem& slot, std::string_view line,
                          std::span<const WideChar> wide) {
  MenuLineRead read;
  // This test comes first because the later ones read line[0] and line[1]. Their order decides
  // mixed lines: "#=X.HLP" is an item with key "#", not a password.
  if (line.size() <= 2) {
    read.kind = MenuLineKind::kShort;
  } else if (line[0] == '{') {
    read.kind = MenuLineKind::kComment;
  } else if (line[0] == '=') {
    read.kind = MenuLineKind::kContextKeyword;
    // One byte less than a slot holds, to leave room for the "^" mark.
    slot.text = ItemText::Cut("^" + NameColumns(line, wide, 2, 8, kMaxItemText - 1));
    state.hasContextKeywords = true;
  } else if (line[1] == '=') {
    read.kind = MenuLineKind::kItem;
    slot.key = UpperCase(static_cast<uint8_t>(line[0]));
    slot.text = ItemText::Cut(NameColumns(line, wide, 3, 30, kMaxItemText));
  } else if (line[1] == '>') {
    read.kind = MenuLineKind::kCommandItem;
    slot.key = UpperCase(static_cast<uint8_t>(line[0]));
    // the mark takes the place of the text's last character
    slot.text = ItemText::Cut(">" + UpperCaseText(Columns(line, 3, 30)));
    // Has the same layout as the text, mark included, because ChooseItem truncates both to one
    // length when it removes a level.
    slot.command = ItemText::Cut(">" + std::string(Columns(line, 3, 30)));
  } else if (line[0] == '#') {
    read.kind = MenuLineKind::kPassword;
    state.hasPassword = true;
    slot.text = ItemText::Cut("#" + UpperCaseText(Columns(line, 2, 30)));
  } else if (line[0] == '@') {
    read.kind = MenuLineKind::kTimedRun;
    read.time = ParseClockTime(Columns(line, 2, 4), state.twentyFourHourClock);
    // Both comparisons are strict: a time equal to the last run is passed over, and of two lines
    // with the same time the first one stays.
    if (read.time > state.lastRunTime && read.time < state.scheduledTime) {
      state.scheduledTime = read.time;
      state.scheduledItem = Text<60>::Cut(Columns(line, 6, 30));
    }
  } else {
    read.setting = ReadSetting(state, line);
    read.kind = read.setting != nullptr ? MenuLineKind::kSetting : MenuLineKind::kIgnored;
  }
  return read;
}

void ReadMenuItems(RuntimeState& state, MenuLines& lines, const MenuLineObserver& observer) {
  state.hasPassword = false;
  // Only the slots and the password flag start afresh. Settings, the context keyword flag and the
  // scheduled run carry over from the menu read before.
  for (MenuItem& slot : state.items) slot = MenuItem{};
  for (int k = 0; k < kMaxItems && !lines.AtEnd(); ++k) {
    std::string line(lines.Next());
    MenuLineRead read =
        ReadMenuLine(state, state.items[static_cast<std::size_t>(k)], line, lines.LastWide());
    if (observer) observer(k + 1, line, lines.LastWasCut(), read);
  }
}

void LoadMenuItems(RuntimeState& state, Platform& platform, TextReader& reader) {
  ReaderLines lines(reader);
  ReadMenuItems(state, lines);
  // Foregrounds above 7 lose 7, not 8: the prompt line keeps a visible contrast.
  int f = state.foreground;
  // Works on a copy, so state.foreground keeps the value from the file.
  if (f > 7) f -= 7;
  // Foreground 14 on background 1 gives f = 7, so the prompt is 7 * 16 + 1 = 0x71 and the screen
  // below is the reverse, 0x17.
  state.promptAttribute = static_cast<uint8_t>((f * 16 + (state.background & 15)) & 255);
  uint8_t screenAttribute = static_cast<uint8_t>((state.background * 16 + (f & 15)) & 255);
  platform.screen.ChangeAttributes(1, 1, kScreenColumns * kScreenRows, screenAttribute);
}

int ParseClockTime(std::string_view text, bool twentyFourHourClock) {
  std::string s(text.substr(0, 8));
  // A colon in the first place stays; every later one goes.
  for (std::size_t j = 1; j < s.size(); ++j) {
    if (s[j] == ':') s.erase(j, 1);
  }
  if (!s.empty() && UpperCase(static_cast<uint8_t>(s.back())) == 'M') s.pop_back();
  int time = NumberOfText(TrimToDigits(s));
  // Four characters are taken as a complete HHMM, so "0215" stays 215 while "2:15", now "215",
  // goes on to the afternoon guess and becomes 1415.
  if (s.size() == 4) return time;
  if (!twentyFourHourClock && time > 99 && time < 700) time += 1200;
  uint8_t last = s.empty() ? 0 : UpperCase(static_cast<uint8_t>(s.back()));
  if (last == 'P' || last == 'A') {
    // Reading the number again drops any afternoon guess made above: "0215am" ends as 215, and
    // "1230am" as 1230 - 1200 = 30.
    time = NumberOfText(TrimToDigits(s.substr(0, s.size() - 1)));
    if (last == 'P' && time < 1200) time += 1200;
    if (last == 'A' && time > 1159) time -= 1200;
  }
  return static_cast<int16_t>(time);
}

int LevelSuffix(std::string_view text) {
  std::size_t n = text.size();
  // The suffix is exactly four characters and needs text before it. In "#SECRET (05)" n is 12, the
  // brackets stand at 8 and 11, and the level is 5.
  if (n <= 4 || text[n - 4] != '(' || text[n - 1] != ')') return kNoLevel;
  return NumberOfText(TrimToDigits(text.substr(n - 3, 2)));
}

std::string_view WithoutLevel(std::string_view text) {
  if (LevelSuffix(text) == kNoLevel) return text;
  text.remove_suffix(4);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::optional<std::string> SplitItemDirectory(std::string& command, uint8_t homeDrive) {
  if (command.size() < 2) return std::nullopt;
  // Searching from the last but one character skips a closing backslash; the size test above keeps
  // the subtraction from wrapping.
  std::size_t slash = command.rfind('\\', command.size() - 2);
  if (slash == std::string::npos) return std::nullopt;
  std::string directory = command.substr(0, slash);
  command = command.substr(slash + 1, kMaxItemText);
  // With home drive C, "\UTIL\LIST.COM" leaves "LIST.COM" and returns "C:\UTIL". A file directly
  // under the root returns an empty directory, not nullopt.
  if (directory.size() > 1 && directory[1] != ':') {
    directory.insert(0, 1, static_cast<char>(homeDrive));
    directory.insert(1, 1, ':');
  }
  return directory;
}

std::optional<DeviceText> SplitDeviceText(std::string_view text) {
  if (text.size() < 3) return std::nullopt;
  std::size_t mark = text.rfind('>', text.size() - 2);
  // A ">" in first place would leave nothing to send. The views returned point into the caller's
  // text, which must outlive them.
  if (mark == std::string_view::npos || mark < 1) return std::nullopt;
  return DeviceText{text.substr(0, mark), text.substr(mark + 1, kMaxItemText)};
}

}  // namespace tavik::runtime
