// The checker of menu files. Each file is read as the runtime reads it: its
// first 24 lines are the screen, and the loader reads the lines after them.
#include "runtime/core/menu_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "platform/dos_error.h"
#include "platform/key_decoder.h"
#include "platform/text.h"
#include "platform/text_reader.h"
#include "runtime/core/disk_steps.h"
#include "runtime/core/menu_loader.h"
#include "runtime/core/runtime_text.h"

namespace tavik::runtime {

namespace {

constexpr int kScreenLines = 24;
constexpr int kLastItemLine = kScreenLines + kMaxItems;
// A menu file is short; a file of more lines than this is no menu file, and
// what follows is not looked at.
constexpr std::size_t kMostLinesChecked = 5000;

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The part of a line from column `column` on, when it holds more than blanks.
std::optional<std::string_view> LostAfter(std::string_view line, std::size_t column) {
  if (line.size() < column) return std::nullopt;
  std::string_view rest = line.substr(column - 1);
  if (IsBlank(rest)) return std::nullopt;
  return rest;
}

// A line that does something when the loader reads it.
bool DoesSomething(MenuLineKind kind) {
  return kind == MenuLineKind::kItem || kind == MenuLineKind::kCommandItem ||
         kind == MenuLineKind::kPassword || kind == MenuLineKind::kTimedRun ||
         kind == MenuLineKind::kSetting;
}

// The text is a number as the settings read one: leading blanks, a sign,
// then decimal digits, or "$" and hexadecimal digits, and nothing else.
bool IsNumberText(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  bool hex = at < text.size() && text[at] == '$';
  if (hex) ++at;
  if (at == text.size()) return false;
  for (; at < text.size(); ++at) {
    auto c = static_cast<uint8_t>(text[at]);
    bool digit = IsDigit(c) || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
    if (!digit) return false;
  }
  return true;
}

// A word of a command whose finding the shell decides at run time: a
// variable, a quote, a pattern, an assignment.
bool HasShellSyntax(std::string_view word) {
  return word.find_first_of("$`'\"\\()*?[]{}~=<>|&;") != std::string_view::npos;
}

constexpr const char* kColourNames[16] = {"black",     "blue",          "green",       "cyan",
                                          "red",       "magenta",       "brown",       "light grey",
                                          "dark grey", "light blue",    "light green", "light cyan",
                                          "light red", "light magenta", "yellow",      "white"};

// Lines read from an editor's text or a file, from a given line on.
class HeldLines : public MenuLines {
 public:
  HeldLines(const std::vector<MenuTextLine>& lines, std::size_t first)
      : lines_(lines), next_(first) {}
  bool AtEnd() override { return next_ >= lines_.size(); }
  std::string_view Next() override {
    last_ = &lines_[next_++];
    return last_->text;
  }
  bool LastWasCut() const override { return last_ != nullptr && last_->cut; }

 private:
  const std::vector<MenuTextLine>& lines_;
  std::size_t next_;
  const MenuTextLine* last_ = nullptr;
};

// What the loader made of one line of the item part.
struct ReadLine {
  int line;  // in the file, from 1
  std::string text;
  bool cut;
  MenuLineRead read;
  MenuItem slot;
};

std::vector<ReadLine> ReadItemPart(RuntimeState& state, const std::vector<MenuTextLine>& lines,
                                   std::size_t screenLines) {
  std::vector<ReadLine> read;
  HeldLines source(lines, screenLines);
  ReadMenuItems(state, source,
                [&](int number, std::string_view line, bool cut, const MenuLineRead& what) {
                  read.push_back({static_cast<int>(screenLines) + number, std::string(line), cut,
                                  what, state.items[static_cast<std::size_t>(number - 1)]});
                });
  return read;
}

// One file's check.
class FileCheck {
 public:
  FileCheck(Platform& platform, std::vector<Finding>& findings, std::string_view name,
            MenuMode mode)
      : platform_(platform), findings_(findings), name_(name), mode_(mode) {
    std::string upper = UpperCaseText(name);
    top_ = upper == (mode == MenuMode::kHelp ? "HELP.MNU" : "MENU.MNU");
    deviceMenu_ = EndsWith(upper, ".I-O");
  }

  bool IsTop() const { return top_; }

  void Add(int line, std::string message) { findings_.push_back({name_, line, false, message}); }
  void Note(int line, std::string message) { findings_.push_back({name_, line, true, message}); }

  // What stands in the way of reading the file of this name: empty when it
  // can be read.
  std::string CannotRead(std::string_view name) {
    FileHandle handle = -1;
    int error = platform_.files.Open(name, OpenMode::kRead, handle);
    if (error == dos::kOk) {
      platform_.files.Close(handle);
      return {};
    }
    if (error == dos::kFileNotFound || error == dos::kPathNotFound) return " is missing";
    return " cannot be read (DOS error " + DecimalText(error) + ")";
  }

  // A command as RunItem runs it: in its own directory when it names one,
  // and found by its first word.
  void CheckCommand(int line, std::string command) {
    std::string here = platform_.directories.CurrentDirectoryText();
    auto homeDrive = static_cast<uint8_t>(here.empty() ? 'C' : here[0]);
    std::optional<std::string> directory = SplitItemDirectory(command, homeDrive);
    if (directory) {
      int error = ChangeToDirectory(platform_, *directory);
      if (error != dos::kOk) {
        Add(line, "the directory " + *directory + " cannot be made current (DOS error " +
                      DecimalText(error) + "): the item shows \"Error " + DecimalText(error) +
                      "\" instead of running");
        ChangeToDirectory(platform_, here);
        return;
      }
    }
    if (!command.empty() && command.back() == '?') command.pop_back();
    std::size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos) {
      Add(line, "the command is empty");
    } else {
      std::string word = command.substr(start, command.find(' ', start) - start);
      if (!HasShellSyntax(word) && !platform_.interpreter.FindsCommand(word)) {
        std::string where = directory ? *directory : "the directory the menus start in";
        Add(line, Quoted(word) +
                      " is not found: no command of the shell, and no program on the "
                      "PATH or in " +
                      where);
      }
    }
    if (directory) ChangeToDirectory(platform_, here);
  }

  // The level suffix of an item or password text, and texts that look like
  // one but are not read as one.
  std::optional<int> CheckLevel(int line, std::string_view text) {
    int level = LevelSuffix(text);
    if (level == kNoLevel) {
      std::size_t open = text.rfind('(');
      if (!text.empty() && text.back() == ')' && open != std::string_view::npos &&
          open + 6 >= text.size())
        Add(line, Quoted(text.substr(open)) +
                      " is not read as a level: a level is two characters in parentheses at the "
                      "end, as (05)");
      return std::nullopt;
    }
    std::string_view digits = text.substr(text.size() - 3, 2);
    if (!IsNumberText(TrimToDigits(digits)))
      Add(line, "the level " + Quoted(text.substr(text.size() - 4)) + " is read as " +
                    DecimalText(level));
    return level;
  }

  Platform& platform_;
  std::vector<Finding>& findings_;
  std::string name_;
  MenuMode mode_;
  bool top_ = false;
  bool deviceMenu_ = false;
};

// A line of the screen part that the loader would read as an item, a
// password, a timed run or a setting, written as one: not a row of art such
// as "+=====+" or "#####".
bool LooksLikeItemLine(RuntimeState& scratch, std::string_view text) {
  MenuItem slot;
  MenuLineKind kind = ReadMenuLine(scratch, slot, text).kind;
  auto at = [&text](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  auto nameStart = [&](std::size_t i) {
    return IsLetterOrDigit(at(i)) || text[i] == '\\' || text[i] == '.' || text[i] == '/';
  };
  switch (kind) {
    case MenuLineKind::kItem:
    case MenuLineKind::kCommandItem:
      return IsLetterOrDigit(at(0)) && nameStart(2);
    case MenuLineKind::kPassword:
      return IsLetterOrDigit(at(1));
    case MenuLineKind::kTimedRun:
      return IsDigit(at(1));
    case MenuLineKind::kSetting:
      return true;
    default:
      return false;
  }
}

void CheckScreen(FileCheck& check, RuntimeState& scratch, const std::vector<MenuTextLine>& lines) {
  const int screen = std::min(kScreenLines, static_cast<int>(lines.size()));
  for (int i = 0; i < screen; ++i)
    if (lines[static_cast<std::size_t>(i)].cut)
      check.Add(i + 1, "the screen line is cut to 79 characters");
  // An item line among the screen's: the screen was written shorter than 24 lines.
  for (int i = 1; i <= screen; ++i) {
    if (!LooksLikeItemLine(scratch, lines[static_cast<std::size_t>(i - 1)].text)) continue;
    check.Add(i,
              "this line is in the screen part (the first 24 lines), so it shows as text and "
              "does nothing: if the screen ends above it, it has " +
                  DecimalText(i - 1) + " lines and needs " + DecimalText(kScreenLines - i + 1) +
                  " more");
    return;
  }
  if (lines.size() <= static_cast<std::size_t>(kScreenLines)) {
    check.Note(std::max(1, static_cast<int>(lines.size())),
               "the file has no item lines: they start at line 25, after the 24 screen lines");
  }
}

// `beforeItems`: the line comes before the first item, maybe part of a
// screen written longer than 24 lines.
void CheckIgnored(FileCheck& check, const ReadLine& line, bool beforeItems) {
  std::string upper = UpperCaseText(line.text);
  for (const SettingLine& setting : kSettingLines) {
    std::string_view keyword = setting.keyword;
    if (setting.columns == 0) {
      if (upper.starts_with(keyword)) {
        check.Add(line.line, "ignored: " + std::string(keyword) +
                                 " must stand alone on its line, with nothing after it, not even "
                                 "a blank");
        return;
      }
      continue;
    }
    std::string_view name = keyword.substr(0, keyword.size() - 1);
    if (!upper.starts_with(name)) continue;
    std::size_t after = upper.find_first_not_of(' ', name.size());
    if (after != std::string::npos && upper[after] == '=' && after > name.size()) {
      check.Add(line.line,
                "ignored: write " + std::string(keyword) + " with no blank before the = sign");
      return;
    }
  }
  if (line.text.size() > 2 && line.text[1] == ' ' &&
      line.text.find_first_of("=>", 2) != std::string::npos) {
    check.Add(line.line, "ignored: the = or > of an item stands in column 2, right after its key");
    return;
  }
  std::string why =
      "ignored: no item (= or > in column 2), password (#), timed run (@), context keyword (=), "
      "comment ({) or setting";
  // Text that looks like a screen's: indented, drawn with frames, or long.
  bool screenLike = line.text[0] == ' ' || line.text.size() > 40 ||
                    std::any_of(line.text.begin(), line.text.end(), [](char c) {
                      return static_cast<uint8_t>(c) >= 0xB0 && static_cast<uint8_t>(c) <= 0xDF;
                    });
  if (beforeItems && screenLike) why += " -- is the screen longer than 24 lines?";
  check.Add(line.line, why);
}

void CheckSetting(FileCheck& check, const ReadLine& line, const RuntimeState& state) {
  const SettingLine& setting = *line.read.setting;
  if (setting.columns == 0) return;
  std::string keyword(setting.keyword);
  std::string_view text = line.text;
  std::size_t first = setting.firstColumn;
  std::size_t last = first + setting.columns - 1;
  std::string_view value =
      text.size() >= first ? text.substr(first - 1, setting.columns) : std::string_view();
  if (auto rest = LostAfter(text, last + 1)) {
    if (setting.setting == Setting::kHotkeyName) {
      check.Add(line.line,
                "the hotkey's name is cut to 7 characters: " + Quoted(*rest) + " is left out");
    } else {
      std::string columns = setting.columns == 1 ? "column " + DecimalText(long(first))
                                                 : "columns " + DecimalText(long(first)) + "-" +
                                                       DecimalText(long(last));
      check.Add(line.line, "only " + columns + " are read: " + Quoted(*rest) + " is left out");
    }
  }
  auto number = static_cast<int>(NumberOfText(value) & 0xFF);
  bool numeric =
      setting.setting != Setting::kCommandDisk && setting.setting != Setting::kHotkeyName;
  if (numeric && !IsNumberText(value)) {
    std::string why =
        !value.empty() && value.back() == ' ' ? " (a blank after a number makes it 0)" : "";
    check.Add(line.line, Quoted(value) + " is not a number and is read as 0" + why);
  }
  auto range = [&](int low, int high) {
    if (number < low || number > high)
      check.Add(line.line, keyword + DecimalText(number) + " is out of range (" + DecimalText(low) +
                               "-" + DecimalText(high) + ")");
  };
  switch (setting.setting) {
    case Setting::kCommandDisk:
      if (value.empty()) {
        check.Add(line.line, "COMMAND-DISK= needs the drive letter in column 14");
      } else if (auto c = UpperCase(static_cast<uint8_t>(value[0])); c < 'A' || c > 'Z') {
        check.Add(line.line, Quoted(value) + " is not a drive letter");
      }
      break;
    case Setting::kHotkeyCode: {
      if (!check.IsTop() || check.mode_ != MenuMode::kHelp)
        check.Note(line.line, "HOTKEY-CODE= counts only in HELP.MNU, read when tavik H starts");
      int code = state.hotkeyCode;
      int shift = code >> 8;
      if ((code & 0xFF) == 0) {
        check.Add(line.line, "the hotkey has no key: its low byte is the key's scan code");
      } else if (shift > 0x0F) {
        check.Add(line.line,
                  "the hotkey's shift state (its high byte) is not a sum of 8 Alt, 4 "
                  "Ctrl, 2 left Shift and 1 right Shift");
      } else if (shift == 0) {
        check.Note(line.line,
                   "a hotkey without Alt, Ctrl or Shift takes that key from every "
                   "program in the shell");
      }
      break;
    }
    case Setting::kForeground:
      if (number > 22) {
        range(0, 22);
      } else if (number > 7) {
        check.Note(line.line, "FOREGROUND=" + DecimalText(number) + " shows as colour " +
                                  DecimalText(number - 7) + " (" + kColourNames[number - 7] +
                                  ") on the menu screen: a foreground above 7 loses 7");
      }
      break;
    case Setting::kBackground:
      range(0, 15);
      break;
    case Setting::kLeft:
    case Setting::kRight:
      range(1, kScreenColumns);
      break;
    case Setting::kTop:
    case Setting::kBottom:
      range(1, kScreenRows);
      break;
    default:
      break;
  }
}

void CheckTimedRun(FileCheck& check, const ReadLine& line) {
  std::string_view text = line.text;
  if (check.mode_ == MenuMode::kHelp)
    check.Add(line.line, "a timed run never runs in help mode (tavik H)");
  std::string_view time = text.substr(1, 4);
  int t = line.read.time;
  bool fourDigits = time.size() == 4 && std::all_of(time.begin(), time.end(), [](char c) {
                      return IsDigit(static_cast<uint8_t>(c));
                    });
  if (t < 0 || t / 100 > 23) {
    check.Add(line.line, "the time " + Quoted(time) + " is read as " + DecimalText(t) +
                             ", which is no time of day: the run never fires");
  } else if (t % 100 > 59) {
    check.Add(line.line, "the time " + Quoted(time) + " has " + DecimalText(t % 100) +
                             " minutes: the run fires at the next full hour");
  } else if (!fourDigits && t == 0 && !IsNumberText(TrimToDigits(time))) {
    check.Add(line.line, "the time " + Quoted(time) + " cannot be read and is taken as 0:00");
  } else if (!fourDigits) {
    std::string minutes = DecimalText(t % 100);
    if (minutes.size() < 2) minutes.insert(0, "0");
    check.Note(line.line, "the time " + Quoted(time) + " is read as " + DecimalText(t / 100) + ":" +
                              minutes + "; four digits on the 24-hour clock say what is meant");
  }
  if (text.size() >= 6 && text[5] != ' ')
    check.Add(line.line, "column 6 is dropped before the command runs, and holds " +
                             Quoted(text.substr(5, 1)) + ": put a blank there");
  // The run keeps columns 6-35, and drops the first of them.
  if (auto rest = LostAfter(text, 36))
    check.Add(line.line, "the command is cut to 29 characters: " + Quoted(*rest) + " is left out");
  std::string command(text.size() > 6 ? text.substr(6, 29) : std::string_view());
  if (!command.empty() && command[0] == '>') {
    check.Add(line.line,
              "write no > before the command: the shell reads it as a redirection that "
              "empties the file");
  } else if (check.mode_ == MenuMode::kMenu) {
    check.CheckCommand(line.line, command);
  }
}

void CheckContextKeyword(FileCheck& check, const ReadLine& line) {
  std::string keyword(line.slot.text.View().substr(1));
  if (auto rest = LostAfter(line.text, 10))
    check.Add(line.line, "the keyword is cut to 8 characters: " + Quoted(*rest) + " is left out");
  bool word = std::all_of(keyword.begin(), keyword.end(),
                          [](char c) { return IsLetterOrDigit(static_cast<uint8_t>(c)); });
  if (!word) {
    check.Add(line.line, "the keyword " + Quoted(keyword) +
                             " never matches: the word under the cursor is letters and digits");
    return;
  }
  std::string screen = keyword + ".HLP";
  if (std::string why = check.CannotRead(screen); !why.empty())
    check.Add(line.line, "the keyword's help screen " + Quoted(screen) + why);
}

void CheckPassword(FileCheck& check, const ReadLine& line) {
  if (auto rest = LostAfter(line.text, 31))
    check.Add(line.line, "the password is cut to 29 characters: " + Quoted(*rest) + " is left out");
  std::string_view password = WithoutLevel(line.slot.text.View()).substr(1);
  if (std::any_of(password.begin(), password.end(),
                  [](char c) { return static_cast<uint8_t>(c) < 32; }))
    check.Add(line.line, "the password cannot be typed: it holds a control character");
  std::optional<int> level = check.CheckLevel(line.line, line.slot.text.View());
  if (!check.IsTop()) {
    if (check.mode_ == MenuMode::kHelp)
      check.Note(line.line, "a sub-menu's password is not asked in help mode (tavik H)");
    else if (level)
      check.Note(line.line,
                 "the level of a sub-menu's password is not used: only the top menu's "
                 "passwords set the level");
  }
}

void CheckItem(FileCheck& check, const ReadLine& line,
               const std::optional<std::vector<int>>& topLevels, std::vector<std::string>& menus) {
  bool command = line.read.kind == MenuLineKind::kCommandItem;
  std::string_view text = line.slot.text.View();
  if (auto rest = LostAfter(line.text, command ? 32 : 33)) {
    check.Add(line.line,
              std::string(command ? "the command is cut to 29" : "the item's text is cut to 30") +
                  " characters: " + Quoted(*rest) + " is left out");
  }
  std::optional<int> level = check.CheckLevel(line.line, text);
  if (level && topLevels) {
    if (topLevels->empty()) {
      check.Note(line.line,
                 "the level has no effect: the top menu has no password, so every "
                 "item is offered");
    } else if (*std::max_element(topLevels->begin(), topLevels->end()) < *level) {
      check.Add(line.line, "no password of the top menu gives the level " + DecimalText(*level) +
                               ": the item is never offered");
    }
  }
  // What the menu loop does with the chosen item, in its order.
  std::string_view name = WithoutLevel(text);
  if (name.size() > 4 && (EndsWith(name, ".MNU") || EndsWith(name, ".I-O"))) {
    std::string menu(name.substr(0, 12));
    if (name.size() > 12) check.Add(line.line, "the menu's name is cut to 12 characters: " + menu);
    if (std::string why = check.CannotRead(menu); !why.empty())
      check.Add(line.line, "the sub-menu " + Quoted(menu) + why);
    else
      menus.push_back(menu);
    return;
  }
  if (check.deviceMenu_) {
    if (!SplitDeviceText(name))
      check.Add(line.line,
                "sends nothing: a device item is its text, a > and the device or file, "
                "as HELLO<>LPT1");
    return;
  }
  if (command) {
    if (check.mode_ == MenuMode::kHelp)
      check.Note(line.line, "program items do nothing in help mode (tavik H)");
    else
      check.CheckCommand(line.line, std::string(WithoutLevel(line.slot.command.View()).substr(1)));
    return;
  }
  if (IsBlank(name)) {
    check.Add(line.line, "the item names no file");
  } else if (std::string why = check.CannotRead(name); !why.empty()) {
    check.Add(line.line, "the file " + Quoted(name) + why + ": its key shows \"" +
                             std::string(name) + " file missing...\"");
  }
}

// The window the settings give, and the lines the loader reads when the
// menu is drawn in it: the window's height less its prompt line are screen.
void CheckWindow(FileCheck& check, const RuntimeState& state,
                 const std::vector<MenuTextLine>& lines, const std::vector<ReadLine>& read) {
  int lastLine = 0;
  for (const ReadLine& line : read) {
    if (line.read.kind != MenuLineKind::kSetting) continue;
    Setting setting = line.read.setting->setting;
    if (setting == Setting::kLeft || setting == Setting::kRight || setting == Setting::kTop ||
        setting == Setting::kBottom)
      lastLine = line.line;
  }
  if (lastLine == 0) return;
  int left = state.windowLeft, right = state.windowRight;
  int top = state.windowTop, bottom = state.windowBottom;
  std::string window = "LEFT=" + DecimalText(left) + " RIGHT=" + DecimalText(right) +
                       " TOP=" + DecimalText(top) + " BOTTOM=" + DecimalText(bottom);
  if (left > right || top > bottom) {
    check.Add(lastLine,
              "the window " + window + " cannot be set, and the menus keep the window they had");
    return;
  }
  bool fits = left >= 1 && right <= kScreenColumns && top >= 1 && bottom <= kScreenRows;
  int height = bottom - top;
  if (!fits) return;
  if (height == 0) {
    check.Add(lastLine,
              "the window " + window + " has no row for the screen, only the prompt line");
    return;
  }
  if (height == kScreenLines) return;
  RuntimeState drawn(check.platform_);
  std::string shown = "the window shows " + DecimalText(height) + " screen lines";
  for (const ReadLine& line : ReadItemPart(drawn, lines, static_cast<std::size_t>(height))) {
    if (line.line > kScreenLines || !DoesSomething(line.read.kind)) continue;
    check.Add(line.line, "read as an item line when the menu is shown: " + shown +
                             ", and the item lines follow them");
  }
  for (const ReadLine& line : read) {
    if (line.line <= height + kMaxItems || !DoesSomething(line.read.kind)) continue;
    check.Add(line.line, "not read when the menu is shown: " + shown + ", and only the " +
                             DecimalText(kMaxItems) + " lines after them are read");
    break;
  }
}

}  // namespace

MenuChecker::MenuChecker(Platform& platform) : platform_(platform) {}
MenuChecker::~MenuChecker() = default;

bool MenuChecker::Failed() const {
  return std::any_of(findings_.begin(), findings_.end(), [](const Finding& f) { return !f.note; });
}

bool MenuChecker::ReadFile(std::string_view name, std::vector<MenuTextLine>& lines) {
  FileHandle handle = -1;
  if (platform_.files.Open(name, OpenMode::kRead, handle) != dos::kOk) return false;
  TextReader reader(platform_.files, platform_.process);
  reader.Attach(handle);
  while (!reader.AtEnd() && lines.size() < kMostLinesChecked) {
    std::string text = reader.ReadLine(kMaxLineLength);
    lines.push_back({std::move(text), reader.LineWasCut()});
  }
  platform_.files.Close(handle);
  return true;
}

bool MenuChecker::CheckFile(std::string_view name, MenuMode mode) {
  pending_.push_back({std::string(name), mode});
  bool first = true;
  while (!pending_.empty()) {
    Pending next = pending_.front();
    pending_.erase(pending_.begin());
    std::string key = UpperCaseText(next.name) + (next.mode == MenuMode::kHelp ? " H" : " M");
    if (checked_.contains(key)) continue;
    checked_.insert(key);
    std::vector<MenuTextLine> lines;
    if (!ReadFile(next.name, lines)) {
      // A menu reached by an item is told of at the item.
      if (first) {
        pending_.clear();
        return false;
      }
      continue;
    }
    first = false;
    Check(next.name, lines, next.mode, true);
  }
  return true;
}

void MenuChecker::CheckText(std::string_view name, const std::vector<MenuTextLine>& lines,
                            MenuMode mode) {
  Check(name, lines, mode, false);
}

void MenuChecker::Check(std::string_view name, const std::vector<MenuTextLine>& lines,
                        MenuMode mode, bool followMenus) {
  std::size_t firstFinding = findings_.size();
  FileCheck check(platform_, findings_, name, mode);
  auto index = static_cast<std::size_t>(mode);
  if (!states_[index]) {
    states_[index] = std::make_unique<RuntimeState>(platform_);
    states_[index]->menuMode = mode == MenuMode::kMenu;
    // every time of a timed-run line is looked at, whatever the clock says
    states_[index]->lastRunTime = -1;
  }
  RuntimeState& state = *states_[index];
  RuntimeState scratch(platform_);
  CheckScreen(check, scratch, lines);

  std::vector<ReadLine> read = lines.size() > static_cast<std::size_t>(kScreenLines)
                                   ? ReadItemPart(state, lines, kScreenLines)
                                   : std::vector<ReadLine>();

  if (check.IsTop()) {
    std::vector<int>& levels = topLevels_[index].emplace();
    for (const ReadLine& line : read) {
      if (line.read.kind != MenuLineKind::kPassword) continue;
      int level = LevelSuffix(line.slot.text.View());
      levels.push_back(level == kNoLevel ? 0 : level);
    }
  }

  // Lines at the start of the item part that are ignored, followed by items:
  // the screen may have been written longer than 24 lines.
  int overflowEnd = 0;
  {
    std::size_t i = 0;
    while (i < read.size() &&
           (IsBlank(read[i].text) || read[i].read.kind == MenuLineKind::kIgnored))
      ++i;
    if (i < read.size() && DoesSomething(read[i].read.kind)) overflowEnd = read[i].line - 1;
  }
  std::vector<std::string> menus;
  std::map<uint8_t, int> keys;
  const std::vector<ExtendedKeyName> extendedKeys = ExtendedKeyNames();
  for (const ReadLine& line : read) {
    switch (line.read.kind) {
      case MenuLineKind::kShort:
        if (!IsBlank(line.text)) check.Add(line.line, "ignored: a line of two characters or fewer");
        break;
      case MenuLineKind::kIgnored:
        if (!IsBlank(line.text)) CheckIgnored(check, line, line.line <= overflowEnd);
        break;
      case MenuLineKind::kSetting:
        CheckSetting(check, line, state);
        break;
      case MenuLineKind::kTimedRun:
        CheckTimedRun(check, line);
        break;
      case MenuLineKind::kContextKeyword:
        CheckContextKeyword(check, line);
        break;
      case MenuLineKind::kPassword:
        CheckPassword(check, line);
        break;
      case MenuLineKind::kItem:
      case MenuLineKind::kCommandItem:
        CheckItem(check, line, topLevels_[index], menus);
        break;
      default:
        break;
    }
    if (line.slot.key == 0) continue;
    if (auto [known, added] = keys.emplace(line.slot.key, line.line); !added) {
      check.Add(line.line, "the key " + std::string(1, static_cast<char>(line.slot.key)) +
                               " was given on line " + DecimalText(known->second) +
                               " already, and only that item is chosen");
    }
    std::string names;
    for (const ExtendedKeyName& key : extendedKeys) {
      if (key.scanCode != line.slot.key || !CountsAsCharacter(key.scanCode)) continue;
      names += (names.empty() ? "" : ", ") + key.name;
    }
    if (!names.empty())
      check.Note(line.line, "the key " + std::string(1, static_cast<char>(line.slot.key)) +
                                " is also chosen by " + names + " at a menu");
  }

  CheckWindow(check, state, lines, read);
  if (followMenus)
    for (std::string& menu : menus) pending_.push_back({std::move(menu), mode});

  // Lines after the 50 the loader reads.
  for (std::size_t i = kLastItemLine; i < lines.size(); ++i) {
    MenuItem slot;
    if (IsBlank(lines[i].text) || !DoesSomething(ReadMenuLine(scratch, slot, lines[i].text).kind))
      continue;
    check.Add(static_cast<int>(i) + 1, "never read: only the 50 lines after the screen (lines " +
                                           DecimalText(kScreenLines + 1) + "-" +
                                           DecimalText(kLastItemLine) + ") are read");
    break;
  }
  std::stable_sort(findings_.begin() + static_cast<std::ptrdiff_t>(firstFinding), findings_.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

std::string FindingLine(std::string_view file, const Finding& finding) {
  return std::string(file) + ":" + DecimalText(finding.line) + ": " +
         (finding.note ? "note: " : "") + finding.message;
}

}  // namespace tavik::runtime
