// The key translation every key passes through, and the choice prompts.
// Two-byte keys become the single control codes of the classic control-key
// editors; some function keys run their command here at once.
#include "editor/commands/key_translation.h"

#include <algorithm>

#include "editor/commands/graphics.h"
#include "editor/commands/help_screen.h"
#include "editor/commands/menu_check.h"
#include "editor/commands/print_and_dos.h"
#include "editor/commands/wrap.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"

namespace tavik::editor {

namespace {

// A command run from a function key keeps the cursor where it was; the
// commands take the one off `column` themselves when they ran, so it is owed
// here only when they did not touch it.
template <typename Command>
void RunInPlace(EditorState& state, Platform& platform, Command command) {
  int before = state.column;
  command(state, platform);
  if (state.column == before) StepBack(state);
}

// Two-byte keys that stand for one control code, as in the classic
// control-key editors (Up is Ctrl-E, PgDn Ctrl-C, ...).
struct KeyMapping {
  uint8_t scanCode;
  uint8_t code;
  bool repeat;  // Ctrl-PgUp and Ctrl-PgDn type the last character again
};
constexpr KeyMapping kMappings[] = {
    {scan::kUp, key::kUp, false},
    {scan::kDown, key::kDown, false},
    {scan::kLeft, key::kLeft, false},
    {scan::kRight, key::kRight, false},
    {scan::kPageUp, key::kPageUp, false},
    {scan::kPageDown, key::kPageDown, false},
    {scan::kCtrlLeft, key::kWordLeft, false},
    {scan::kCtrlRight, key::kWordRight, false},
    {scan::kCtrlPageUp, key::kUp, true},
    {scan::kCtrlPageDown, key::kDown, true},
    {scan::kDelete, key::kDelete, false},
    {scan::kF3, key::kReflow, false},
    {scan::kF5, key::kDisplayFile, false},
    {scan::kF6, key::kSaveKey, false},
    {scan::kF7, key::kDeleteWord, false},
    {scan::kF9, key::kEraseLine, false},
    {scan::kAltF4, key::kBlock, false},
};

// The code of an extended key, from its second byte.
void TranslateExtended(EditorState& state, Platform& platform, uint8_t scanCode) {
  for (const KeyMapping& mapping : kMappings) {
    if (mapping.scanCode != scanCode) continue;
    state.lastKey = mapping.code;
    if (mapping.repeat) state.repeatRequest = true;
    return;
  }
  bool fileOpen = !state.fileName.Empty();
  switch (scanCode) {
    case scan::kCtrlEnd:
      state.lastKey = key::kFindMenu;
      // The find menu is reached only while a file is edited; a request made
      // at the file prompt would otherwise act on the next file.
      if (fileOpen) state.findRequest = FindChoice::kEraseToEnd;
      return;
    case scan::kF2:
      state.lastKey = key::kFindMenu;
      if (fileOpen) state.findRequest = FindChoice::kFind;
      return;
    case scan::kInsert:
      state.insertMode = !state.insertMode;
      state.lastKey = key::kNone;
      StepBack(state);
      return;
    case scan::kF1:
    case scan::kAltF1:
      state.lastKey = key::kNone;
      RunInPlace(state, platform, ShowHelpFile);
      state.lastKey = key::kNone;
      return;
    case scan::kF4:
      state.lastKey = key::kNone;
      RunInPlace(state, platform, SetLineWidth);
      if (state.lastKey != key::kEsc && state.lastKey != key::kSave) state.lastKey = key::kNone;
      return;
    case scan::kF10:
      state.lastKey = key::kNone;
      if (fileOpen) RunInPlace(state, platform, PrintText);
      state.lastKey = key::kNone;
      return;
    case scan::kAltD:
      state.lastKey = key::kNone;
      RunInPlace(state, platform, RunDosCommand);
      state.lastKey = key::kNone;
      return;
    case scan::kF8:
      // A key the translation gives no other meaning: it checks the menu
      // file while its text is edited, and does nothing elsewhere.
      state.lastKey = key::kNone;
      if (fileOpen && state.fullScreen && !state.choosingFile && !state.askingChoice) {
        RunInPlace(state, platform, CheckMenuFile);
      } else {
        StepBack(state);
      }
      state.lastKey = key::kNone;
      return;
    default:
      state.lastKey = key::kNone;
      StepBack(state);
      return;
  }
}

}  // namespace

void TranslateKey(EditorState& state, Platform& platform) {
  if (state.graphicsMode) state.lastKey = GraphicsCharacter(state.lastKey);
  if (state.lastKey == key::kWrap) {
    state.wrapMode = !state.wrapMode;
    CursorState cursor = platform.screen.SaveCursor();
    ShowStatusLine(state, platform);
    platform.screen.RestoreCursor(cursor);
    state.lastKey = key::kNone;
    StepBack(state);
    return;
  }
  if (state.lastKey == key::kGraphics) {
    state.graphicsMode = !state.graphicsMode;
    state.lastKey = key::kNone;
    StepBack(state);
    return;
  }
  if (state.lastKey == 0 && platform.keyboard.KeyPressed()) {
    ReadKeyWait(state, platform);
    TranslateExtended(state, platform, state.lastKey);
  }
}

uint8_t AskChoice(EditorState& state, Platform& platform, std::initializer_list<uint8_t> answers) {
  bool endsOnNone = answers.size() < 5;
  bool graphics = state.graphicsMode;
  bool asking = state.askingChoice;
  state.askingChoice = true;
  state.graphicsMode = false;
  for (;;) {
    // Off for every key: a Ctrl-G pressed at the question must not turn the
    // answers that follow into line-drawing characters.
    state.graphicsMode = false;
    ReadKeyWait(state, platform);
    state.lastKey = UpperCase(state.lastKey);
    TranslateKey(state, platform);
    if (state.lastKey > 31) {
      // The answer shows at the cursor, which stays where it is.
      // (Put straight into the cell: at column 80 of the status row a write
      // at the cursor would scroll the screen.)
      TextScreen& screen = platform.screen;
      screen.WriteDirect(
          screen.WindowTop() + screen.WhereY() - 1, screen.WindowLeft() + screen.WhereX() - 1,
          std::string_view(reinterpret_cast<const char*>(&state.lastKey), 1), screen.Attribute());
    }
    if (state.lastKey == key::kSaveKey) {
      state.lastKey = key::kSave;
    } else if (state.lastKey == key::kLiteral) {
      TogglePrinterEcho(state, platform);
    }
    uint8_t chosen = state.lastKey;
    if ((endsOnNone && chosen == key::kNone) ||
        std::find(answers.begin(), answers.end(), chosen) != answers.end())
      break;
  }
  state.graphicsMode = graphics;
  state.askingChoice = asking;
  return state.lastKey;
}

}  // namespace tavik::editor
