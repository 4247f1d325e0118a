// The menu loop.
#include "runtime/core/menu_loop.h"

#include <string>

#include "runtime/core/disk_steps.h"
#include "runtime/core/menu_loader.h"
#include "runtime/core/password_gate.h"
#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_text.h"
#include "runtime/core/viewer.h"
#include "runtime/exec/extended_keys.h"
#include "runtime/exec/input_line.h"
#include "runtime/exec/run_item.h"
#include "runtime/exec/timed_runs.h"
#include "runtime/exec/usage_log.h"

namespace tavik::runtime {

namespace {

enum class Step { kStartMenu, kShowMenu, kReadKey, kAfterChoice, kEnd };

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool IsWordCharacter(uint8_t c) { return IsLetterOrDigit(UpperCase(c)); }

// A letter of a script the code page lacks, as the cell under the cursor
// holds it: a word of any script is looked up too. Punctuation, symbols and
// emoji are no letters.
bool IsWordCell(const WideChar& wide) {
  using Kind = WideChar::Kind;
  if (wide.kind == Kind::kSecondHalf) return true;
  if (wide.kind != Kind::kNarrow && wide.kind != Kind::kWide) return false;
  char32_t first = FirstCodePoint(wide.Utf8());
  if (first < 0x80) return IsLetterOrDigit(static_cast<uint8_t>(first));  // with marks
  bool symbol = (first >= 0x2000 && first <= 0x2BFF) || (first >= 0x3000 && first <= 0x303F) ||
                (first >= 0xFF00 && first <= 0xFF0F) || first >= 0x1F000 || first == 0x00D7 ||
                first == 0x00F7 || (first >= 0x00A0 && first <= 0x00BF);
  return !symbol;
}

// Draws the menu screen from the open file and reads its items.
void DrawMenu(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  if (state.userLog) LogUsage(state, platform, "MENU: " + state.currentMenu.Str());
  screen.ClearWindow();
  TextReader& reader = state.textFile.reader;
  for (int n = 1; n <= TextAreaHeight(state) && !reader.AtEnd(); ++n) {
    if (n > 1) screen.WriteLine();
    std::string_view line = reader.ReadLineView(kMaxLineLength);
    screen.Write(line, reader.LineWide());
  }
  LoadMenuItems(state, platform, reader);
}

// The menu file cannot be opened and no key would lead away from it: say so,
// and at the top menu offer the Alt keys (the file may come back), or in a
// pop-up close it.
Step MenuFileMissing(RuntimeState& state, Platform& platform) {
  platform.screen.WriteChar(7);
  ShowPrompt(state, platform, UpperCaseText(state.currentMenu) + " file missing...");
  platform.clock.Delay(3000);
  if (state.menuDepth > 0) {
    state.keyCode = kKeyEsc;
    return Step::kAfterChoice;
  }
  if (!state.menuMode) return Step::kEnd;
  for (MenuItem& item : state.items) item = MenuItem{};
  state.hasPassword = false;
  return Step::kReadKey;
}

Step ShowMenu(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  UseMenuWindow(state, platform);
  if (!OpenTextFile(state, platform, state.currentMenu)) {
    // No sub-menu was entered after all: the menu above is shown again without
    // asking for a password the user already gave.
    state.enteredSubMenu = false;
    bool keyLeadsAway =
        (state.keyCode == kKeyEsc || state.keyCode == kKeyTopMenu) && state.menuDepth > 0;
    return keyLeadsAway ? Step::kAfterChoice : MenuFileMissing(state, platform);
  }
  screen.GotoXY(1, state.windowBottom - state.windowTop + 1);
  ClearLineRest(state, platform);
  if (state.redrawMenu) DrawMenu(state, platform);
  ShowMenuStatus(state, platform);
  UseTextArea(state, platform);
  state.redrawMenu = false;
  CloseTextFile(state, platform);
  UseMenuWindow(state, platform);
  return Step::kReadKey;
}

// Alt-R: a file by name, from callerDirectory or the directory the answer names.
void ReadFileByName(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  state.chosenKey = kKeyReadFile;
  screen.NormalCursor();
  UseMenuWindow(state, platform);
  ShowPrompt(state, platform, " File Name: ");
  std::string answer = InputLine(state, platform);
  ShowMenuStatus(state, platform);
  screen.HideCursor();
  UseTextArea(state, platform);
  if (answer.empty()) return;
  ChangeToDirectoryOrEnd(platform, state.callerDirectory, "RunMenus");
  // Linux names use "/" as well as "\" between directories.
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  std::size_t p = 0;
  if (isSeparator(answer[0]) || (answer.size() >= 3 && isSeparator(answer[2]))) {
    p = answer.find_last_of("\\/") + 1;
    ChangeToDirectory(platform, std::string_view(answer).substr(
                                    0, p - 1));  // a bad directory shows as a missing file
  }
  // a typed name is read as an item's text is, so what passes its 30 characters is dropped
  state.selectedText = ItemText::Cut(std::string_view(answer).substr(p));
  ViewFile(state, platform);
  state.keyCode = 0;
  ChangeToDirectoryOrEnd(platform, state.homeDirectory, "RunMenus");
}

// Chooses the first slot with the key; false when it is a sub-menu (go to A).
bool ChooseItem(RuntimeState& state, Platform& platform) {
  state.chosenKey = state.keyCode;
  const MenuItem* chosen = nullptr;
  // A key of code 0 would match every empty slot, a password line among them.
  if (state.chosenKey != 0) {
    for (const MenuItem& item : state.items) {
      if (item.key == state.chosenKey) {
        chosen = &item;
        break;
      }
    }
  }
  if (chosen == nullptr) return true;
  state.selectedText = chosen->text;
  state.selectedCommand = chosen->command;
  int level = LevelSuffix(state.selectedText);
  if (level != kNoLevel) {
    std::size_t length = WithoutLevel(state.selectedText).size();
    state.selectedText.Truncate(length);
    state.selectedCommand.Truncate(length);
    if (state.userLevel < level) {  // not offered to this user
      state.keyCode = 0;
      return true;
    }
  }
  std::string_view text = state.selectedText.View();
  if (text.size() > 4 && (EndsWith(text, ".MNU") || EndsWith(text, ".I-O"))) {
    state.menuStack[static_cast<std::size_t>(state.menuDepth)] = state.currentMenu;
    // a menu is known by its DOS name: a longer item text is cut to the name's 12 characters
    state.currentMenu = MenuName::Cut(state.selectedText);
    state.redrawMenu = true;
    if (state.menuDepth < kMenuStackSize - 1) ++state.menuDepth;
    state.enteredSubMenu = true;
    return false;
  }
  if (EndsWith(state.currentMenu, ".I-O")) {
    SendToDevice(state, platform);
  } else if (!text.empty() && text[0] == '>') {
    if (state.menuMode) RunItem(state, platform);
  } else {
    ViewFile(state, platform);
  }
  state.keyCode = 0;
  return true;
}

Step ReadKeyAndAct(RuntimeState& state, Platform& platform) {
  bool refused = false;
  if (state.hasPassword && state.menuMode && state.enteredSubMenu &&
      !AskPassword(state, platform)) {
    state.keyCode = kKeyEsc;
    refused = true;
  }
  if (!refused) {
    bool runDue = state.timedRunDue;
    if (state.timedRunDue) {
      state.timedRunDue = false;
      state.keyCode = kKeyTimedRun;
    } else {
      WaitForKeyWithClock(state, platform);
      runDue = state.keyCode == kKeyTimedRun && state.timedRunFired;
      HandleExtendedKey(state, platform);
    }
    if (runDue) {
      state.selectedText =
          ItemText::Cut(UpperCaseText(state.scheduledItem.View().substr(0, kMaxItemText)));
      // a command typed for a timed run may pass an item's 30 characters; it runs as an item would
      state.selectedCommand = ItemText::Cut(state.scheduledItem);
      RunItem(state, platform);
      state.scheduledItem = "> ";
      state.keyCode = 0;
      UseTextArea(state, platform);
      state.enteredSubMenu = false;
      return Step::kAfterChoice;
    }
  }
  UseTextArea(state, platform);
  state.enteredSubMenu = false;
  if (state.keyCode == kKeyReadFile) {
    ReadFileByName(state, platform);
    return Step::kAfterChoice;
  }
  return ChooseItem(state, platform) ? Step::kAfterChoice : Step::kStartMenu;
}

Step AfterChoice(RuntimeState& state) {
  if ((state.keyCode == kKeyEsc || state.keyCode == kKeyTopMenu) && state.menuDepth > 0) {
    if (state.keyCode == kKeyTopMenu) {
      state.currentMenu = state.topMenu;
      state.menuDepth = 0;
    } else {
      state.menuStack[static_cast<std::size_t>(state.menuDepth)].Clear();
      --state.menuDepth;
      state.currentMenu = state.menuStack[static_cast<std::size_t>(state.menuDepth)];
    }
    state.redrawMenu = true;
    return Step::kStartMenu;
  }
  if (state.chosenKey != kKeyEsc || state.menuMode) return Step::kShowMenu;
  return Step::kEnd;
}

Step StartMenu(RuntimeState& state, Platform& platform) {
  if (state.menuDepth == 0) {
    for (MenuName& name : state.menuStack) name.Clear();
  }
  UseMenuColours(state, platform);
  state.selectedText.Clear();
  ChangeToDirectory(platform, state.homeDirectory);  // a failure shows when the menu file is opened
  state.keyCode = kKeyEsc;
  state.contextView = false;
  if (state.hasContextKeywords) {
    ShowContextHelp(state, platform);
    if (!state.selectedText.Empty()) return Step::kEnd;
  }
  return Step::kShowMenu;
}

}  // namespace

void RunMenus(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  state.savedCursor = screen.SaveCursor();
  screen.SaveRectangle(1, 1, 80, 25, state.screenSave, state.screenSaveWide);
  while (state.hasPassword && !AskPassword(state, platform)) {
  }
  screen.HideCursor();
  state.callerDirectory = platform.directories.CurrentDirectoryText();
  state.redrawMenu = true;
  state.chosenKey = 0;

  Step step = Step::kStartMenu;
  while (step != Step::kEnd) {
    switch (step) {
      case Step::kStartMenu:
        step = StartMenu(state, platform);
        break;
      case Step::kShowMenu:
        step = ShowMenu(state, platform);
        break;
      case Step::kReadKey:
        step = ReadKeyAndAct(state, platform);
        break;
      case Step::kAfterChoice:
        step = AfterChoice(state);
        break;
      case Step::kEnd:
        break;
    }
  }

  UseMenuWindow(state, platform);
  ChangeToDirectoryOrEnd(platform, state.callerDirectory, "RunMenus");
  state.keyCode = 0;
  screen.RestoreRectangle(1, 1, 80, 25, state.screenSave, state.screenSaveWide);
  screen.RestoreCursor(state.savedCursor);
}

void ShowContextHelp(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  auto wordAtCursor = [&] {
    const WideChar& wide = screen.WideAt(screen.WindowTop() + screen.WhereY() - 1,
                                         screen.WindowLeft() + screen.WhereX() - 1);
    return wide.Empty() ? IsWordCharacter(screen.CharacterAtCursor()) : IsWordCell(wide);
  };
  int row = screen.WhereY();
  int p = screen.WhereX();
  for (int c = p; c >= 0; --c) {
    screen.GotoXY(c, row);
    p = c;
    if (wordAtCursor()) break;
  }
  for (int c = p; c >= 0; --c) {
    screen.GotoXY(c, row);
    p = c;
    if (!wordAtCursor()) break;
  }
  // The word as its characters are written (UTF-8 where the screen holds
  // characters the code page lacks), at most 8 columns, a-z upper-cased.
  std::string word;
  int columns = 0;
  for (int column = p + 1; column < 80 && columns < 8; ++column) {
    screen.GotoXY(column, row);
    if (!wordAtCursor()) break;
    ++columns;
    const WideChar& wide =
        screen.WideAt(screen.WindowTop() + row - 1, screen.WindowLeft() + column - 1);
    if (wide.Empty())
      word += static_cast<char>(UpperCase(screen.CharacterAtCursor()));
    else
      word += tavik::UpperCaseText(wide.Utf8(), wide.length);
  }
  if (word.empty()) return;
  for (const MenuItem& item : state.items) {
    // A keyword's 8 columns may take more bytes in UTF-8.
    bool keywordLine = !item.text.Empty() && item.text.At(0) == '^';
    std::string_view text = item.text.View();
    if (text.substr(item.text.Empty() ? 0 : 1, keywordLine ? text.size() : 8) != word) continue;
    ShowMenuStatus(state, platform);
    state.selectedText = ItemText::Cut(word + ".HLP");
    UseTextArea(state, platform);
    state.contextView = true;
    ViewFile(state, platform);
    state.contextView = false;
    state.keyCode = 0;
    return;
  }
}

}  // namespace tavik::runtime
