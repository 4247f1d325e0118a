// Reads the item part of a menu file.
#include "runtime/core/menu_loader.h"

#include <string>

#include "runtime/core/runtime_text.h"

namespace tavik::runtime {

namespace {

std::string_view Columns(std::string_view line, std::size_t first, std::size_t count) {
  if (first - 1 >= line.size()) return {};
  return line.substr(first - 1, count);
}

bool StartsWithKeyword(std::string_view upper, std::string_view keyword) {
  return upper.substr(0, keyword.size()) == keyword;
}

uint8_t LowByte(std::string_view value) { return static_cast<uint8_t>(NumberOfText(value) & 0xFF); }

void ReadSetting(RuntimeState& state, std::string_view line) {
  std::string upper = UpperCaseText(line);
  if (StartsWithKeyword(upper, "COMMAND-DISK=") && line.size() >= 14)
    state.commandDisk = static_cast<uint8_t>(line[13]);
  if (upper == "NO-ALT-X") state.noAltX = true;
  if (upper == "NO-ALT-D") state.noAltD = true;
  if (upper == "USER-LOG") state.userLog = true;
  if (StartsWithKeyword(upper, "HOTKEY=")) state.hotkeyName = Text<7>::Cut(Columns(line, 8, 7));
  if (StartsWithKeyword(upper, "HOTKEY-CODE="))
    state.hotkeyCode = static_cast<uint16_t>(NumberOfText(Columns(line, 13, 5)) & 0xFFFF);
  if (StartsWithKeyword(upper, "FOREGROUND=")) state.foreground = LowByte(Columns(line, 12, 2));
  if (StartsWithKeyword(upper, "BACKGROUND=")) state.background = LowByte(Columns(line, 12, 2));
  if (StartsWithKeyword(upper, "LEFT=")) state.windowLeft = LowByte(Columns(line, 6, 2));
  if (StartsWithKeyword(upper, "RIGHT=")) state.windowRight = LowByte(Columns(line, 7, 2));
  if (StartsWithKeyword(upper, "TOP=")) state.windowTop = LowByte(Columns(line, 5, 2));
  if (StartsWithKeyword(upper, "BOTTOM=")) state.windowBottom = LowByte(Columns(line, 8, 2));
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
  AppendUtf8OfColumns(columns, wide.subspan(first - 1, columns.size()), utf8);
  std::string upper = tavik::UpperCaseText(utf8, utf8.size());
  std::size_t keep = std::min(upper.size(), most);
  while (keep < upper.size() && keep > 0 && (static_cast<uint8_t>(upper[keep]) & 0xC0) == 0x80)
    --keep;
  return upper.substr(0, keep);
}

void ReadItemLine(RuntimeState& state, MenuItem& slot, std::string_view line,
                  std::span<const WideChar> wide) {
  if (line.size() <= 2 || line[0] == '{') return;
  if (line[0] == '=') {
    slot.text = ItemText::Cut("^" + NameColumns(line, wide, 2, 8, kMaxItemText - 1));
    state.hasContextKeywords = true;
  } else if (line[1] == '=') {
    slot.key = UpperCase(static_cast<uint8_t>(line[0]));
    slot.text = ItemText::Cut(wide.empty() ? UpperCaseText(Columns(line, 3, 30))
                                           : NameColumns(line, wide, 3, 30, kMaxItemText));
  } else if (line[1] == '>') {
    slot.key = UpperCase(static_cast<uint8_t>(line[0]));
    // the mark takes the place of the text's last character
    slot.text = ItemText::Cut(">" + UpperCaseText(Columns(line, 3, 30)));
    slot.command = ItemText::Cut(">" + std::string(Columns(line, 3, 30)));
  } else if (line[0] == '#') {
    state.hasPassword = true;
    slot.text = ItemText::Cut("#" + UpperCaseText(Columns(line, 2, 30)));
  } else if (line[0] == '@') {
    int time = ParseClockTime(Columns(line, 2, 4), state.twentyFourHourClock);
    if (time > state.lastRunTime && time < state.scheduledTime) {
      state.scheduledTime = time;
      state.scheduledItem = Text<60>::Cut(Columns(line, 6, 30));
    }
  } else {
    ReadSetting(state, line);
  }
}

}  // namespace

void LoadMenuItems(RuntimeState& state, Platform& platform, TextReader& reader) {
  state.hasPassword = false;
  for (MenuItem& slot : state.items) slot = MenuItem{};
  for (int k = 0; k < kMaxItems && !reader.AtEnd(); ++k) {
    std::string_view line = reader.ReadLineView(kMaxLineLength);
    ReadItemLine(state, state.items[static_cast<std::size_t>(k)], line, reader.LineWide());
  }
  // Foregrounds above 7 lose 7, not 8: the prompt line keeps a visible contrast.
  int f = state.foreground;
  if (f > 7) f -= 7;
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
  if (s.size() == 4) return time;
  if (!twentyFourHourClock && time > 99 && time < 700) time += 1200;
  uint8_t last = s.empty() ? 0 : UpperCase(static_cast<uint8_t>(s.back()));
  if (last == 'P' || last == 'A') {
    time = NumberOfText(TrimToDigits(s.substr(0, s.size() - 1)));
    if (last == 'P' && time < 1200) time += 1200;
    if (last == 'A' && time > 1159) time -= 1200;
  }
  return static_cast<int16_t>(time);
}

int LevelSuffix(std::string_view text) {
  std::size_t n = text.size();
  if (n <= 4 || text[n - 4] != '(' || text[n - 1] != ')') return kNoLevel;
  return NumberOfText(TrimToDigits(text.substr(n - 3, 2)));
}

}  // namespace tavik::runtime
