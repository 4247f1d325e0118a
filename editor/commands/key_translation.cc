// The key translation every key passes through, and the choice prompts.
// Two-byte keys become the single control codes of the classic control-key
// editors; some function keys run their command here at once.
#include "editor/commands/key_translation.h"

#include "editor/commands/graphics.h"
#include "editor/commands/help_screen.h"
#include "editor/commands/print_and_dos.h"
#include "editor/commands/wrap.h"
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
    {scan::kUp, 5, false},           {scan::kDown, 24, false},     {scan::kLeft, 19, false},
    {scan::kRight, 4, false},        {scan::kPageUp, 18, false},   {scan::kPageDown, 3, false},
    {scan::kCtrlLeft, 1, false},     {scan::kCtrlRight, 6, false}, {scan::kCtrlPageUp, 5, true},
    {scan::kCtrlPageDown, 24, true}, {scan::kDelete, 253, false},  {scan::kF3, 2, false},
    {scan::kF5, 29, false},          {scan::kF6, 22, false},       {scan::kF7, 20, false},
    {scan::kF9, 25, false},          {scan::kAltF4, 11, false},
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
      state.lastKey = 17;
      // The find menu is reached only while a file is edited; a request made
      // at the file prompt would otherwise act on the next file.
      if (fileOpen) state.findRequest = FindChoice::kEraseToEnd;
      return;
    case scan::kF2:
      state.lastKey = 17;
      if (fileOpen) state.findRequest = FindChoice::kFind;
      return;
    case scan::kInsert:
      state.insertMode = !state.insertMode;
      state.lastKey = 0;
      StepBack(state);
      return;
    case scan::kF1:
    case scan::kAltF1:
      state.lastKey = 0;
      RunInPlace(state, platform, ShowHelpFile);
      state.lastKey = 0;
      return;
    case scan::kF4:
      state.lastKey = 0;
      RunInPlace(state, platform, SetLineWidth);
      if (state.lastKey != 27 && state.lastKey != 28) state.lastKey = 0;
      return;
    case scan::kF10:
      state.lastKey = 0;
      if (fileOpen) RunInPlace(state, platform, PrintText);
      state.lastKey = 0;
      return;
    case scan::kAltD:
      state.lastKey = 0;
      RunInPlace(state, platform, RunDosCommand);
      state.lastKey = 0;
      return;
    default:
      state.lastKey = 0;
      StepBack(state);
      return;
  }
}

}  // namespace

void TranslateKey(EditorState& state, Platform& platform) {
  if (state.graphicsMode) state.lastKey = GraphicsCharacter(state.lastKey);
  if (state.lastKey == 23) {
    state.wrapMode = !state.wrapMode;
    CursorState cursor = platform.screen.SaveCursor();
    ShowStatusLine(state, platform);
    platform.screen.RestoreCursor(cursor);
    state.lastKey = 0;
    StepBack(state);
    return;
  }
  if (state.lastKey == 7) {
    state.graphicsMode = !state.graphicsMode;
    state.lastKey = 0;
    StepBack(state);
    return;
  }
  if (state.lastKey == 0 && platform.keyboard.KeyPressed()) {
    ReadKeyWait(state, platform);
    TranslateExtended(state, platform, state.lastKey);
  }
}

void AskChoice(EditorState& state, Platform& platform, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
               uint8_t e) {
  bool graphics = state.graphicsMode;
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
    if (state.lastKey == 22) {
      state.lastKey = 28;
    } else if (state.lastKey == 16) {
      TogglePrinterEcho(state, platform);
    }
    uint8_t key = state.lastKey;
    if (key == a || key == b || key == c || key == d || key == e) break;
  }
  state.graphicsMode = graphics;
}

}  // namespace tavik::editor
