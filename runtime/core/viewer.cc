// The text viewer and its word search.
#include "runtime/core/viewer.h"

#include <string>

#include "platform/dos_error.h"
#include "runtime/core/disk_steps.h"
#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_text.h"
#include "runtime/exec/extended_keys.h"
#include "runtime/exec/input_line.h"
#include "runtime/exec/timed_runs.h"
#include "runtime/exec/usage_log.h"

namespace tavik::runtime {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string ReadViewLine(RuntimeState& state) {
  return state.textFile.reader.ReadLine(kMaxLineLength);
}
bool MoreLines(RuntimeState& state) {
  return state.textFile.open && !state.textFile.reader.AtEnd();
}

// Paging back opens the file again; a file that vanished meanwhile is an
// input/output error like any other while reading.
void Reopen(RuntimeState& state, Platform& platform) {
  CloseTextFile(state, platform);
  if (!OpenTextFile(state, platform, state.selectedText))
    platform.process.RuntimeError(dos::kFileNotFound, "ViewFile");
}

// Opens the file again and reads on until the next line read is line `line`.
void MoveToLine(RuntimeState& state, Platform& platform, int line) {
  Reopen(state, platform);
  for (int n = 1; n < line && MoreLines(state); ++n) state.textFile.reader.SkipLine();
}

// Lines written one under the other, a line end before every line but the first.
void WriteLines(RuntimeState& state, Platform& platform, int count, bool& first) {
  for (int i = 0; i < count; ++i) {
    if (!first) platform.screen.WriteLine();
    first = false;
    platform.screen.Write(ReadViewLine(state));
  }
}

// The page whose row 1 shows line `top` (rows for lines before line 1, or
// past the end of the file, stay blank).
void ShowPage(RuntimeState& state, Platform& platform, int top) {
  const int height = TextAreaHeight(state);
  TextScreen& screen = platform.screen;
  MoveToLine(state, platform, top < 1 ? 1 : top);
  screen.ClearWindow();
  state.topLine = top;
  state.lastLine = (top < 1 ? 1 : top) - 1;
  for (int row = 1; row <= height; ++row) {
    if (row > 1) screen.WriteLine();
    int line = top + row - 1;
    if (line < 1 || !MoreLines(state)) continue;
    screen.Write(ReadViewLine(state));
    state.lastLine = line;
  }
  screen.GotoXY(WindowWidth(state), height);
}

// True when rows below the last line shown are blank (a short last page).
bool PageIsShort(const RuntimeState& state) {
  return state.lastLine < state.topLine + TextAreaHeight(state) - 1;
}

void LineDown(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  std::string line = ReadViewLine(state);
  if (PageIsShort(state)) {
    // The file has grown under a short last page: the line goes on the first
    // blank row, under the last one shown.
    screen.GotoXY(1, state.lastLine - state.topLine + 2);
    screen.Write(line);
    screen.GotoXY(WindowWidth(state), TextAreaHeight(state));
  } else {
    screen.WriteLine();
    screen.Write(line);
    ++state.topLine;
  }
  ++state.lastLine;
}

// Up shows the line before the top one; only a full page loses its last row.
void LineUp(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  bool fullPage = !PageIsShort(state);
  screen.GotoXY(1, 1);
  screen.InsertRow();
  --state.topLine;
  MoveToLine(state, platform, state.topLine);
  screen.Write(ReadViewLine(state));
  if (fullPage) --state.lastLine;
  MoveToLine(state, platform, state.lastLine + 1);
  screen.GotoXY(WindowWidth(state), TextAreaHeight(state));
}

// PgUp shows the page that ends just above the top line shown.
void PageUp(RuntimeState& state, Platform& platform) {
  int top = state.topLine - TextAreaHeight(state);
  ShowPage(state, platform, top < 1 ? 1 : top);
}

void PageDown(RuntimeState& state, Platform& platform) {
  platform.screen.ClearWindow();
  int from = state.lastLine;
  state.topLine = from + 1;
  bool first = true;
  while (MoreLines(state) && state.lastLine < from + TextAreaHeight(state)) {
    WriteLines(state, platform, 1, first);
    ++state.lastLine;
  }
}

// Opens and shows the first page; false when the file cannot be opened.
bool ShowFirstPage(RuntimeState& state, Platform& platform) {
  if (state.userLog) LogUsage(state, platform, "READ: " + state.selectedText.Str());
  if (!OpenTextFile(state, platform, state.selectedText)) return false;
  platform.screen.ClearWindow();
  std::string status = state.contextView ? " ESC = EXIT            " : " ESC = RETURN TO MENU  ";
  int width = WindowWidth(state);
  if (static_cast<int>(status.size()) < width) status.resize(static_cast<std::size_t>(width), ' ');
  ShowPrompt(state, platform, status);
  int n = 1;
  bool first = true;
  while (MoreLines(state) && n < TextAreaHeight(state) + 1) {
    WriteLines(state, platform, 1, first);
    ++n;
  }
  state.topLine = 1;
  state.lastLine = n - 1;
  platform.screen.GotoXY(width, TextAreaHeight(state));
  return true;
}

// The first slot with this key naming a file to show (no sub-menu, no command).
const MenuItem* ItemFileOf(RuntimeState& state, uint8_t key) {
  if (key == 0) return nullptr;
  for (const MenuItem& item : state.items) {
    if (item.key != key) continue;
    if (!EndsWith(item.text, ".MNU") && !(item.text.Length() > 0 && item.text.At(0) == '>'))
      return &item;
  }
  return nullptr;
}

}  // namespace

void ViewFile(RuntimeState& state, Platform& platform) {
  state.viewerActive = true;
  bool open = ShowFirstPage(state, platform);
  while (open) {
    WaitForKeyWithClock(state, platform);
    state.redrawMenu = false;
    HandleExtendedKey(state, platform);
    uint8_t key = state.keyCode;
    if (state.redrawMenu) {
      // The information notice took the menu window: the file starts again
      // in the text area.
      CloseTextFile(state, platform);
      UseTextArea(state, platform);
      open = ShowFirstPage(state, platform);
      continue;
    }
    if (key == kKeyTimedRun && state.timedRunFired) {
      // The run falls due while a file is shown: the viewer closes and the
      // menu carries the run out.
      state.timedRunDue = true;
      CloseTextFileQuietly(state, platform);
      break;
    }
    if (key == kKeyFind || key == kKeyFindNext) {
      FindWord(state, platform);
      // The key that ended the word goes on like any other: Esc leaves the file.
      key = state.keyCode;
    }
    if (const MenuItem* item = ItemFileOf(state, key)) {
      state.selectedText = item->text;
      CloseTextFile(state, platform);
      open = ShowFirstPage(state, platform);
      continue;
    }
    if (key == kKeyLineDown && MoreLines(state)) {
      LineDown(state, platform);
    } else if (key == kKeyPageDown && MoreLines(state)) {
      PageDown(state, platform);
    } else if (key == kKeyLineUp && state.topLine > 1) {
      LineUp(state, platform);
    } else if (key == kKeyPageUp) {
      PageUp(state, platform);
    } else if (key == kKeyTopMenu) {
      CloseTextFile(state, platform);
      open = ShowFirstPage(state, platform);
    } else if (key == kKeyEsc) {
      CloseTextFileQuietly(state, platform);
      break;
    }
  }
  if (!open) {
    platform.screen.WriteChar(7);
    ShowPrompt(state, platform, UpperCaseText(state.selectedText) + " file missing...");
    platform.clock.Delay(3000);
  }
  state.redrawMenu = true;
  state.viewerActive = false;
}

void FindWord(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  const int height = TextAreaHeight(state);
  const int width = WindowWidth(state);
  uint8_t mode = state.keyCode;
  if (mode == kKeyFind) {
    UseMenuWindow(state, platform);
    screen.NormalCursor();
    ShowPrompt(state, platform, " Word to find: ");
    state.searchWord = InputLine(state, platform);
    state.searchKey = UpperCaseText(state.searchWord);
    screen.HideCursor();
    UseTextArea(state, platform);
  }
  if (!state.searchWord.Empty()) {
    if (mode == kKeyFind &&
        (state.lastLine == height || (!MoreLines(state) && state.lastLine < height))) {
      Reopen(state, platform);
      screen.ClearWindow();
      screen.GotoXY(1, height);
      // No line has been read yet: the count stays the number of the last line shown.
      state.lastLine = 0;
      state.topLine = 1 - height;
    } else if (PageIsShort(state) && MoreLines(state)) {
      // The file has grown under a short last page: the lines found scroll in
      // under the last one shown, as on a full page.
      ShowPage(state, platform, state.lastLine - height + 1);
    }
    screen.GotoXY(width, height);
    uint8_t lineAttribute = static_cast<uint8_t>((state.background * 16 + state.foreground) & 255);
    while (MoreLines(state) && !platform.keyboard.KeyPressed()) {
      ShowPrompt(state, platform, " Looking for \"" + state.searchKey.Str() + "\"...");
      std::string line = ReadViewLine(state);
      screen.GotoXY(1, 1);
      screen.DeleteRow();
      screen.WriteDirect(state.windowBottom - 1, state.windowLeft, line, lineAttribute);
      ++state.lastLine;
      ++state.topLine;
      std::size_t found = UpperCaseText(line).find(state.searchKey.View());
      if (found != std::string::npos) {
        // The word is marked straight in the screen, over the line as it was
        // written: in a narrow window it may lie on or past the right edge,
        // where writing at the cursor would wrap and scroll the text area.
        UseReverseColours(state, platform);
        screen.WriteDirect(state.windowBottom - 1, state.windowLeft + static_cast<int>(found),
                           std::string_view(line).substr(found, state.searchWord.Length()),
                           screen.Attribute());
        UseMenuColours(state, platform);
        screen.GotoXY(width, height);
        break;
      }
    }
  }
  ShowPrompt(state, platform, " ESC = RETURN TO MENU");
  screen.GotoXY(width, height);
}

}  // namespace tavik::runtime
