// The built-in help screen with the lists of menu and batch files of the
// current directory, and the help files E1.HLP (editing) and E2.HLP (the
// graphics characters), looked for here first and then where the editor's
// data is installed.
#include "editor/commands/help_screen.h"

#include <string>

#include "editor/commands/key_translation.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"
#include "platform/text_reader.h"

namespace tavik::editor {

namespace {

constexpr std::string_view kEnterSymbol = "<\xC4\xD9";
constexpr std::string_view kProduct = "TAVIK";
constexpr uint8_t kBlinkingGrey = 0x87;

// Writes a text so that its last character stands in column `lastColumn`.
void WriteRightAligned(TextScreen& screen, int row, std::string_view text, int lastColumn) {
  int first = lastColumn - static_cast<int>(text.size()) + 1;
  screen.GotoXY(first < 1 ? 1 : first, row);
  screen.Write(text);
}

void WriteRow(TextScreen& screen, int row, std::string_view text) {
  screen.GotoXY(1, row);
  screen.Write(text);
}

// Eight characters of the name at most, without its extension unless the
// mask asks for every extension; padded to nine.
std::string ListEntry(std::string_view name, bool showExtension) {
  std::string entry(name.substr(0, 9));
  std::size_t end = entry.find('\0');
  if (end != std::string::npos) entry.resize(end);
  entry.resize(9, ' ');
  entry.resize(8);
  if (!showExtension) {
    std::size_t dot = entry.find('.');
    if (dot != std::string::npos) entry.resize(dot);
  }
  entry.resize(9, ' ');
  return entry;
}

bool OpenHelpFile(EditorState& state, Platform& platform, const std::string& name) {
  if (platform.files.Open(name, OpenMode::kRead, state.helpFile) == 0) return true;
  if (state.helpDirectory.empty()) return false;
  std::string path = state.helpDirectory;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  return platform.files.Open(path + name, OpenMode::kRead, state.helpFile) == 0;
}

void CloseHelpFile(EditorState& state, Platform& platform) {
  if (state.helpFileOpen) platform.files.Close(state.helpFile);
  state.helpFileOpen = false;
}

// Shows one help file and waits; the key that ended the wait, or 0 when the
// file is not there.
uint8_t ShowOneHelpFile(EditorState& state, Platform& platform) {
  CloseHelpFile(state, platform);
  std::string name = state.graphicsMode ? "E2.HLP" : "E1.HLP";
  if (!OpenHelpFile(state, platform, name)) return 0;
  state.helpFileOpen = true;

  NormalVideo(state, platform);
  SaveScreen(state, platform);
  platform.screen.ClearWindow();
  TextReader reader(platform.files, platform.process);
  reader.Attach(state.helpFile);
  while (!reader.AtEnd()) {
    std::string_view line = reader.ReadLineView(80);
    WriteGlyphLine(platform, line, reader.LineWide());
  }
  ShowStatus(state, platform, std::string("To continue, press ") + std::string(kEnterSymbol));

  // For a two-byte key its second byte counts, so F1 (59) and Alt-F1 (104)
  // end the wait as ; and h do.
  uint8_t pressed = 0;
  for (;;) {
    pressed = platform.keyboard.ReadKey();
    if (pressed == 0) pressed = platform.keyboard.ReadKey();
    if (pressed == key::kEnter || pressed == scan::kF1 || pressed == scan::kAltF1 ||
        pressed == key::kGraphics)
      break;
  }
  RestoreScreen(state, platform);
  int error = platform.files.Close(state.helpFile);
  state.helpFileOpen = false;
  if (error != 0) platform.process.RuntimeError(error, "ShowHelpFile");
  return pressed;
}

}  // namespace

void ShowHelpScreen(EditorState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  NormalVideo(state, platform);
  screen.ClearWindow();
  WriteRightAligned(screen, 1,
                    std::string(kProduct) + "ED  -  the graphics editor of the " +
                        std::string(kProduct) + " menu & help system",
                    66);
  WriteRightAligned(screen, 2, "for menu files, help screens and batch files", 55);

  screen.GotoXY(1, 4);
  screen.SetAttribute(kBlinkingGrey);
  screen.Write("   F1");
  NormalVideo(state, platform);
  screen.Write(" = Help in creating menus & screens           F6 = save file being edited");
  WriteRow(screen, 5,
           "  ESC = quit file being edited without saving      F4 = change right margin");
  WriteRow(screen, 6,
           "ALT-D = enter DOS command, such as \"DIR *.MNU\" (to display all the menu files)");
  WriteRow(screen, 7,
           "To have full on-line documentation,  load  \"" + std::string(kProduct) +
               " H\"  before using this editor");
  WriteRow(screen, 9,
           "   Graphics character creation is toggled on and off by pressing Ctrl-G. When");
  WriteRow(screen, 10,
           "the graphics mode is ON, a list of  the graphic  characters available will");
  WriteRow(screen, 11, "be displayed when you press F1.");
  WriteRow(screen, 12,
           "   If the bell sounds when you press a key, you're being told that the current");
  WriteRow(screen, 13,
           "line already has the maximum of 79 characters and that you need to leave the");
  WriteRow(screen, 14,
           "insert mode (by pressing the \"Ins\" key) in order to enter any more characters.");

  screen.GotoXY(1, 16);
  screen.HighVideo();
  screen.Write("\".MNU\" FILES:");
  NormalVideo(state, platform);
  ListFiles(state, platform, "*.MNU");
  screen.WriteLine();
  screen.WriteLine();
  screen.HighVideo();
  screen.Write("\".BAT\" FILES:");
  NormalVideo(state, platform);
  ListFiles(state, platform, "*.BAT");
}

void ListFiles(EditorState& state, Platform& platform, std::string_view mask) {
  std::string path(mask.substr(0, 30));
  if (path.empty() || path.back() == '\\') path += "*.*";
  bool showExtension = path.back() == '*';
  TextScreen& screen = platform.screen;
  FoundFile found;
  int count = 0;
  // Ordinary and read-only files; directories, hidden and system files stay out.
  int result = platform.finder.FindFirst(path, attribute::kReadOnly, found);
  while (result == 0) {
    if (count % 7 == 0) {
      screen.WriteLine();
    } else {
      screen.Write("  ");
    }
    ++count;
    screen.Write(ListEntry(found.name, showExtension));
    result = platform.finder.FindNext(found);
  }
  NormalVideo(state, platform);
}

void ShowHelpFile(EditorState& state, Platform& platform) {
  bool shown = false;
  for (;;) {
    uint8_t pressed = ShowOneHelpFile(state, platform);
    if (pressed == 0) break;
    // However many files were shown, the cursor stays where it was.
    if (!shown) StepBack(state);
    shown = true;
    if (pressed != key::kGraphics) break;
    // Ctrl-G switches the mode and shows the other file.
    state.graphicsMode = !state.graphicsMode;
  }
  state.lastKey = key::kNone;
}

}  // namespace tavik::editor
