// Printing the text from the cursor line on the printer LPT1, with the left
// margin that ".LM" lines inside the text set; and one DOS command run
// through the command interpreter.
#include "editor/commands/print_and_dos.h"

#include <string>

#include "editor/commands/key_translation.h"
#include "editor/core/edit_loop.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"
#include "editor/core/editor_text.h"
#include "editor/core/text_buffer.h"

namespace tavik::editor {

namespace {

constexpr std::string_view kEnterSymbol = "<\xC4\xD9";

// ".LM" and up to three more characters set the margin; a longer line, or
// ".LM" alone, is ordinary text.
bool IsMarginCommand(std::string_view line) {
  return line.size() >= 4 && line.size() <= 6 && UpperCaseText(line.substr(0, 3)) == ".LM";
}

// Reads a waiting key and tells whether it was Esc; a two-byte key goes whole.
bool EscapeWaiting(Platform& platform) {
  if (!platform.keyboard.KeyPressed()) return false;
  uint8_t pressed = platform.keyboard.ReadKey();
  if (pressed == 0 && platform.keyboard.KeyPressed()) platform.keyboard.ReadKey();
  return pressed == key::kEsc;
}

void PrintLines(EditorState& state, Platform& platform, int last) {
  Files& files = platform.files;
  FileHandle printer = -1;
  int error = files.Open("LPT1", OpenMode::kWriteText, printer);
  if (error != 0) platform.process.RuntimeError(error, "PrintText");
  for (int i = state.currentLine; i <= last; ++i) {
    ShowStatus(state, platform, "Printing line " + DecimalText(i) + "   Press ESC to stop ");
    std::string_view line = state.lines[static_cast<std::size_t>(i)].View();
    if (IsMarginCommand(line)) {
      int width = NumberOfText(TrimToDigits(line.substr(3)));
      // a margin wider than the line is a line of blanks
      state.printMargin =
          Text<80>::Cut(std::string(width > 0 ? static_cast<std::size_t>(width) : 0, ' '));
    } else {
      std::string printed(state.printMargin.View());
      printed += line;
      printed += "\r\n";
      error = files.Write(printer, printed);
      if (error != 0) platform.process.RuntimeError(error, "PrintText");
    }
    if (EscapeWaiting(platform)) break;
  }
  // Closing the device hands the document to the printer.
  error = files.Close(printer);
  if (error != 0) platform.process.RuntimeError(error, "PrintText");
}

constexpr int kCommandColumn = 14;         // just after "DOS command: "
constexpr std::size_t kShownCommand = 66;  // columns 14-79, the cursor in 80 at most

// The command as typed so far, put straight into the cells of the status row:
// a line longer than the row shows its end, and the screen never scrolls.
void ShowCommandLine(Platform& platform, const std::string& line) {
  TextScreen& screen = platform.screen;
  std::string shown = line.size() > kShownCommand ? line.substr(line.size() - kShownCommand) : line;
  std::string cells = shown;
  cells.resize(kShownCommand + 1, ' ');
  screen.WriteDirect(kStatusRow, kCommandColumn, cells, screen.Attribute());
  screen.GotoXY(kCommandColumn + static_cast<int>(shown.size()), kStatusRow);
}

// The line input of the status row: characters echoed, Backspace takes the
// last one back, Enter ends; at most 80 characters.
std::string ReadCommandLine(Platform& platform) {
  std::string line;
  for (;;) {
    uint8_t pressed = platform.keyboard.ReadKey();
    if (pressed == key::kEnter) return line;
    if (pressed == 0) {
      if (platform.keyboard.KeyPressed()) platform.keyboard.ReadKey();
    } else if (pressed == key::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        ShowCommandLine(platform, line);
      }
    } else if (pressed >= 32 && line.size() < 80) {
      line.push_back(static_cast<char>(pressed));
      ShowCommandLine(platform, line);
    }
  }
}

}  // namespace

void PrintText(EditorState& state, Platform& platform) {
  if (state.fileName.Empty()) {
    state.lastKey = key::kNone;
    return;
  }
  // The cursor line may hold typing not yet in the buffer; inside an answer
  // field `editLine` is the answer and must stay out of the text.
  if (state.fullScreen) StoreLine(state);
  state.printMargin.Clear();
  CursorState cursor = platform.screen.SaveCursor();
  ShowStatus(state, platform,
             "You want to print " + state.fileName.Str() + ", beginning with current line? ");
  if (AskChoice(state, platform, {'Y', 'N'}) == 'Y') {
    int last = LastTextLine(state, state.currentLine);
    if (last != 0) PrintLines(state, platform, last);
  }
  platform.screen.RestoreCursor(cursor);
  StepBack(state);
  state.lastKey = key::kNone;
}

void RunDosCommand(EditorState& state, Platform& platform) {
  SaveScreen(state, platform);
  ShowStatus(state, platform, "DOS command: ");
  std::string command = ReadCommandLine(platform);
  if (!command.empty()) {
    TextScreen& screen = platform.screen;
    screen.GotoXY(1, 1);
    screen.ClearWindow();
    // Whether the interpreter could be started is not examined: the pause
    // follows either way.
    platform.interpreter.Execute({"C:\\COMMAND.COM", "/C " + command, {}});
    screen.WriteLine();
    ShowStatus(state, platform, std::string("To continue, press ") + std::string(kEnterSymbol));
    for (;;) {
      uint8_t pressed = platform.keyboard.ReadKey();
      if (pressed == 0 && platform.keyboard.KeyPressed()) {
        platform.keyboard.ReadKey();
        continue;
      }
      if (pressed == key::kEnter || pressed == key::kEsc || pressed == key::kSaveKey ||
          pressed == key::kSave)
        break;
    }
  }
  RestoreScreen(state, platform);
  StepBack(state);
  state.lastKey = key::kNone;
}

}  // namespace tavik::editor
