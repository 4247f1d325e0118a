// The editing loop: each turn reads a key, has it translated, acts on the
// code, types it when it is a character, and tests whether the loop ends. The
// same loop edits the whole text (full screen) and every answer typed on the
// status row.
#include "editor/core/edit_loop.h"

#include <algorithm>
#include <string>

#include "editor/commands/blocks.h"
#include "editor/commands/find.h"
#include "editor/commands/help_screen.h"
#include "editor/commands/key_translation.h"
#include "editor/commands/wrap.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"
#include "editor/core/editor_text.h"
#include "editor/core/moves.h"
#include "editor/core/text_buffer.h"
#include "platform/text.h"
#include "platform/text_reader.h"

namespace tavik::editor {

namespace {

constexpr std::string_view kEnterSymbol = "<\xC4\xD9";

bool IsBlank(uint8_t c) { return c == ' '; }

// The cursor's column in the field (between keys: characters left of it).
void PlaceCursor(EditorState& state, Platform& platform) {
  platform.screen.GotoXY(state.fieldOrigin + state.column + 1, platform.screen.WhereY());
}

// Redraws the field from its start and blanks `extra` cells after the text
// (where characters were just removed); the cursor goes back to its place.
void RedrawField(EditorState& state, Platform& platform, int extra) {
  TextScreen& screen = platform.screen;
  int y = screen.WhereY();
  screen.GotoXY(state.fieldOrigin + 1, y);
  WriteGlyphs(platform, state.editLine);
  WriteGlyphs(platform, std::string(static_cast<std::size_t>(std::max(extra, 0)), ' '));
  screen.GotoXY(state.fieldOrigin + state.column + 1, y);
}

void CursorStays(EditorState& state) { StepBack(state); }

// Redraws the page that holds the current line after a full-screen
// interruption, with the block and the status line.
void RedrawPage(EditorState& state, Platform& platform, CursorState cursor) {
  NormalVideo(state, platform);
  platform.screen.ClearWindow();
  DrawLines(state, platform, ((state.currentLine - 1) / kPageHeight) * kPageHeight + 1);
  if (state.blockShown) ShowBlock(state, platform);
  ShowStatusLine(state, platform);
  // The page drawn is the one of 24 lines that holds the current line; on the
  // last page (612-635) that moves the line to another row.
  cursor.row = (state.currentLine - 1) % kPageHeight + 1;
  platform.screen.RestoreCursor(cursor);
}

void BuiltInHelp(EditorState& state, Platform& platform) {
  StoreLine(state);
  CursorState cursor = platform.screen.SaveCursor();
  StepBack(state);
  state.choosingFile = true;
  ShowHelpScreen(state, platform);
  ShowStatus(state, platform, "To continue, press F1 ");
  AskChoice(state, platform, {key::kEnter, key::kHelp, key::kEsc});
  state.choosingFile = false;
  RedrawPage(state, platform, cursor);
}

// The display file: everything after its first line, then a pause.
void DisplayFile(EditorState& state, Platform& platform) {
  StoreLine(state);
  CursorState cursor = platform.screen.SaveCursor();
  StepBack(state);
  NormalVideo(state, platform);
  platform.screen.ClearWindow();
  FileHandle handle = -1;
  if (platform.files.Open("X-TGJOIN.DAT", OpenMode::kRead, handle) == 0) {
    TextReader reader(platform.files, platform.process);
    reader.Attach(handle);
    reader.SkipLine();
    while (!reader.AtEnd()) {
      std::string_view line = reader.ReadLineView(kMaxLineLength + 1);
      WriteGlyphLine(platform, line, reader.LineWide());
    }
    platform.files.Close(handle);
  }
  ShowStatus(state, platform, std::string("To continue, press ") + std::string(kEnterSymbol));
  AskChoice(state, platform, {key::kEnter});
  state.choosingFile = false;
  RedrawPage(state, platform, cursor);
}

// Ctrl-L: the find menu's N, chosen at once.
void FindAgain(EditorState& state, Platform& platform) {
  FindCommand(state, platform, FindChoice::kNext);
}

// Ctrl-P: the next key is read as it comes and typed whatever its code.
void LiteralNext(EditorState& state, Platform& platform) {
  uint8_t c = platform.keyboard.ReadKey();
  if (c == 0 && platform.keyboard.KeyPressed()) {
    // A cursor or function key has no character to type; drop both halves.
    platform.keyboard.ReadKey();
    state.lastKey = key::kNone;
    CursorStays(state);
    return;
  }
  if (c > 64) c = static_cast<uint8_t>(UpperCase(c) - 64);
  state.lastKey = c;
  state.literalNext = true;
}

void Tab(EditorState& state, Platform& platform) {
  int length = static_cast<int>(state.editLine.Length());
  if (state.insertMode) {
    if (length < state.fieldWidth - 5) {
      state.editLine.Insert(static_cast<std::size_t>(state.column - 1), "     ");
      state.column += 4;
      RedrawField(state, platform, 0);
    } else {
      platform.screen.WriteChar(7);
      CursorStays(state);
    }
    return;
  }
  if (platform.screen.WhereX() < 75) {
    state.column += 4;
    while (static_cast<int>(state.editLine.Length()) < state.column) state.editLine.Append(' ');
  } else {
    CursorStays(state);
  }
}

// A delete with the cursor past the line's end refills the paragraph from
// the line below; in an answer the cursor only stays. True when it was so.
bool PastTheLineEnd(EditorState& state, Platform& platform) {
  if (static_cast<int>(state.editLine.Length()) >= state.column) return false;
  if (state.fullScreen) {
    ReflowParagraph(state, platform);
  } else {
    CursorStays(state);
  }
  return true;
}

void DeleteWord(EditorState& state, Platform& platform) {
  if (PastTheLineEnd(state, platform)) return;
  std::size_t at = static_cast<std::size_t>(state.column - 1);
  bool blank = IsBlank(state.editLine.At(at));
  std::size_t end = at;
  while (end < state.editLine.Length() && IsBlank(state.editLine.At(end)) == blank) ++end;
  std::size_t before = state.editLine.Length();
  state.editLine.Erase(at, end - at);
  CursorStays(state);
  RedrawField(state, platform, static_cast<int>(before - state.editLine.Length()));
}

void DeleteCharacter(EditorState& state, Platform& platform) {
  if (PastTheLineEnd(state, platform)) return;
  std::size_t before = state.editLine.Length();
  // Either half of a wide character takes the whole one; the cursor goes
  // to where it stood.
  if (state.editLine.IsSecondHalf(static_cast<std::size_t>(state.column - 1))) --state.column;
  state.editLine.Erase(static_cast<std::size_t>(state.column - 1), 1);
  CursorStays(state);
  RedrawField(state, platform, static_cast<int>(before - state.editLine.Length()));
}

void EraseField(EditorState& state, Platform& platform) {
  state.editLine.Clear();
  state.column = 0;
  platform.screen.GotoXY(state.fieldOrigin + 1, platform.screen.WhereY());
  WriteGlyphs(platform, std::string(static_cast<std::size_t>(std::max(state.fieldWidth, 0)), ' '));
  platform.screen.GotoXY(state.fieldOrigin + 1, platform.screen.WhereY());
  if (state.fullScreen) DeleteLine(state, platform);
}

void Enter(EditorState& state, Platform& platform) {
  if (state.currentLine < kLastEditLine) {
    if (state.insertMode) {
      SplitLine(state, platform);
    } else {
      NextLine(state, platform);
    }
    return;
  }
  StoreLine(state);
  state.column = 0;
}

void Left(EditorState& state, Platform& platform) {
  if (state.fullScreen && state.column == 1 && state.currentLine > 1) {
    PreviousLineEnd(state, platform);
    return;
  }
  state.column = std::max(state.column - 2, 0);
}

void Right(EditorState& state, Platform& platform) {
  int length = static_cast<int>(state.editLine.Length());
  bool atEdge = state.column >= state.fieldWidth || length < state.column;
  if (state.fullScreen && atEdge && state.currentLine < kLastEditLine) {
    NextLineStart(state, platform);
    return;
  }
  if (atEdge) CursorStays(state);
}

void FindMenu(EditorState& state, Platform& platform) {
  FindChoice request = state.findRequest;
  state.findRequest = FindChoice::kNone;
  FindCommand(state, platform, request);
}

void PageStroke(EditorState& state, Platform&) { StoreLine(state); }

// Esc leaves without saving, F6 and Ctrl-V (read as key::kSave) save and leave; the
// question comes at the end of the turn.
void Leave(EditorState& state, Platform&) {
  if (state.lastKey == key::kSaveKey) state.lastKey = key::kSave;
  if (state.fullScreen) StoreLine(state);
  CursorStays(state);
}

// What a key code does and is: the one place a code's meaning is decided
// once TranslateKey has made it.
enum KeyRole : uint8_t {
  kTextOnly = 1 << 0,      // acts only on the text; in an answer the cursor stays
  kChangesLine = 1 << 1,   // changes the text of the current line
  kEndsAnswer = 1 << 2,    // ends an answer typed on the status row
  kLeaves = 1 << 3,        // ends the editing, after the leaving question
  kTurnsPage = 1 << 4,     // turns the page at the end of the turn
  kKeepsLiteral = 1 << 5,  // Ctrl-P, and the repeat of a character it typed
};
struct KeyCommand {
  uint8_t code;
  void (*run)(EditorState&, Platform&);  // null: the cursor stays
  uint8_t roles;
};
constexpr KeyCommand kKeyCommands[] = {
    {key::kFindMenu, FindMenu, kTextOnly},
    {key::kFindAgain, FindAgain, kTextOnly},
    {key::kBlock, BlockCommand, kTextOnly},
    {key::kHelp, BuiltInHelp, kTextOnly},
    {key::kDisplayFile, DisplayFile, kTextOnly},
    {key::kWordLeft, WordLeft, kTextOnly},
    {key::kWordRight, WordRight, kTextOnly},
    {key::kPageUp, PageStroke, kTextOnly | kTurnsPage},
    {key::kPageDown, PageStroke, kTextOnly | kTurnsPage},
    {key::kReflow, ReflowParagraph, kTextOnly | kChangesLine},
    {key::kUp, LineUp, kTextOnly | kEndsAnswer | kKeepsLiteral},
    {key::kDown, LineDown, kTextOnly | kEndsAnswer | kKeepsLiteral},
    {key::kEnter, Enter, kTextOnly | kEndsAnswer},
    {key::kNextAnswer, nullptr, kEndsAnswer},
    {key::kLiteral, LiteralNext, kChangesLine | kKeepsLiteral},
    {key::kTab, Tab, kChangesLine},
    {key::kDeleteWord, DeleteWord, kChangesLine},
    {key::kEraseLine, EraseField, kChangesLine},
    {key::kDelete, DeleteCharacter, kChangesLine},
    {key::kLeft, Left, 0},
    {key::kRight, Right, 0},
    {key::kEsc, Leave, kLeaves},
    {key::kSaveKey, Leave, 0},
    {key::kSave, Leave, kLeaves},
};

const KeyCommand* CommandOf(uint8_t code) {
  for (const KeyCommand& command : kKeyCommands)
    if (command.code == code) return &command;
  return nullptr;
}

bool HasRole(uint8_t code, KeyRole role) {
  const KeyCommand* command = CommandOf(code);
  return command && (command->roles & role) != 0;
}

// Keys that change the text of the current line (a cursor move, a page turn
// or a command that leaves the line as it is does not).
bool ChangesTheLine(const EditorState& state) {
  uint8_t c = state.lastKey;
  if (state.backspaceFlag) return state.column == 1;  // joins it to the line above
  if (c == key::kEnter) return state.insertMode;      // splits it
  if (c == key::kFindMenu) return state.findRequest == FindChoice::kEraseToEnd;
  return HasRole(c, kChangesLine) || key::IsCharacterCode(c);
}

// A line of a UTF-8 file that the editor cannot hold whole (more combining
// marks on a character than a column keeps) is written as the file had it
// while it stays unchanged; before the first edit of it, the user is asked.
// False when the key is to be dropped.
bool MayChangeTheLine(EditorState& state, Platform& platform) {
  if (!state.fullScreen || !ChangesTheLine(state) ||
      !KeptAsTheFileHasIt(state, state.editLine.origin))
    return true;
  uint8_t pressed = state.lastKey;
  CursorState cursor = platform.screen.SaveCursor();
  ShowStatus(state, platform,
             "This line holds characters that an edit would change -- edit it anyway? ");
  bool yes = AskChoice(state, platform, {'Y', 'N'}) == 'Y';
  if (yes) ForgetKeptLine(state, state.editLine);
  ShowStatusLine(state, platform);
  platform.screen.RestoreCursor(cursor);
  state.lastKey = yes ? pressed : key::kNone;
  if (!yes) CursorStays(state);
  return yes;
}

// Acts on the code of the key, the middle of every turn.
void ActOnKey(EditorState& state, Platform& platform) {
  const KeyCommand* command = CommandOf(state.lastKey);
  if (!command) {
    // Other control codes do nothing; characters are typed after this.
    if (state.lastKey != key::kNone && !key::IsCharacterCode(state.lastKey)) CursorStays(state);
    return;
  }
  if ((command->roles & kTextOnly) && !state.fullScreen) {
    CursorStays(state);
  } else if (command->run) {
    command->run(state, platform);
  } else {
    CursorStays(state);
  }
}

enum class Typed { kDone, kRestartLine };

// Types the character at the cursor.
Typed TypeCharacter(EditorState& state, Platform& platform) {
  uint8_t c = state.lastKey;
  int p = state.column;

  int n = static_cast<int>(state.editLine.Length());
  int width = state.fieldWidth;
  state.lastTyped = c;
  bool fits = n < width || (!state.insertMode && n == width && p <= width);
  if (!fits) {
    if (state.fullScreen && state.wrapMode && state.currentLine < kLastEditLine) {
      WrapWhileTyping(state, platform, c);
      return Typed::kRestartLine;
    }
    platform.screen.WriteChar(7);
    CursorStays(state);
    return Typed::kDone;
  }
  // A cursor standing beyond the end of the line types after blanks.
  while (static_cast<int>(state.editLine.Length()) < p - 1) state.editLine.Append(' ');
  std::size_t at = static_cast<std::size_t>(p - 1);
  std::size_t before = state.editLine.Length();
  if (state.insertMode || at >= state.editLine.Length()) {
    state.editLine.Insert(at, c);
  } else {
    // Typed over either half of a wide character, the whole one goes.
    if (state.editLine.IsSecondHalf(at)) {
      --at;
      --state.column;
      PlaceCursor(state, platform);
    }
    state.editLine.Set(at, c);
  }
  WriteGlyphs(platform, state.editLine.Sub(at));
  if (state.editLine.Length() < before) WriteGlyphs(platform, " ");
  PlaceCursor(state, platform);
  return Typed::kDone;
}

// The end of a turn: the cursor to its place; a blank or control character at the end
// of the line and right of the cursor goes, one a turn.
void EndTurn(EditorState& state, Platform& platform) {
  // The cursor never stands on the second half of a wide character: moving
  // left or to another line it goes to the character, otherwise past it.
  if (state.editLine.IsSecondHalf(static_cast<std::size_t>(state.column))) {
    uint8_t code = state.lastKey;
    bool back =
        code == key::kLeft || code == key::kWordLeft || code == key::kUp || code == key::kDown;
    state.column += back ? -1 : 1;
  }
  PlaceCursor(state, platform);
  std::size_t length = state.editLine.Length();
  // A column holding its own character (a bullet of a UTF-8 file, whose code
  // page byte is a control code) is text, not a control character.
  if (length > 0 && state.editLine.Last() < 33 && state.editLine.WideAt(length - 1).Empty() &&
      static_cast<int>(length) > state.column) {
    state.editLine.RemoveLast();
    TextScreen& screen = platform.screen;
    int column = state.fieldOrigin + static_cast<int>(length);
    if (column <= kScreenColumns)
      screen.WriteDirect(screen.WindowTop() + screen.WhereY() - 1, column, " ", screen.Attribute());
  }
  // A code typed through Ctrl-P is a character, not a page key: the page
  // turn would drop it along with the rest of the unstored line.
  if (state.fullScreen && !state.literalNext && HasRole(state.lastKey, kTurnsPage)) {
    if (state.lastKey == key::kPageDown) {
      PageDown(state, platform);
    } else {
      PageUp(state, platform);
    }
  }
}

// The leaving question; true when the user confirmed leaving.
bool ConfirmLeaving(EditorState& state, Platform& platform) {
  uint8_t code = state.lastKey;
  CursorState cursor = platform.screen.SaveCursor();
  ShowStatus(state, platform,
             code == key::kEsc
                 ? "You want to abandon this file without saving the changes you've made? "
                 : "You want to save this file now? ");
  uint8_t answer = AskChoice(state, platform, {'Y', 'N'});
  // A key that answers neither (Ins, F8, an unlisted key) would otherwise
  // count as yes; at the abandon question that threw the text away, so there
  // only Y leaves and any other key goes on editing as N does.
  if (answer == 'N' || (code == key::kEsc && answer != 'Y')) {
    ShowStatusLine(state, platform);
    platform.screen.RestoreCursor(cursor);
    state.lastKey = ' ';
    return false;
  }
  if (code == key::kSave && state.fileName == "SAMPLE.RPT") {
    platform.screen.WriteChar(7);
    ShowStatus(state, platform,
               std::string("You may not alter this file -- press ") + std::string(kEnterSymbol));
    AskChoice(state, platform, {key::kEnter, key::kSave, key::kEsc});
    code = key::kEsc;
  }
  state.lastKey = code;
  return true;
}

void Finish(EditorState& state, Platform& platform) {
  while (!state.editLine.Empty() && state.editLine.Last() == ' ') state.editLine.RemoveLast();
  TextScreen& screen = platform.screen;
  int y = screen.WhereY();
  screen.GotoXY(state.fieldOrigin + 1, y);
  NormalVideo(state, platform);
  int blanks = std::min(state.fullScreen ? state.fieldWidth + 1 : state.fieldWidth, 79);
  WriteGlyphs(platform, std::string(static_cast<std::size_t>(std::max(blanks, 0)), ' '));
  screen.GotoXY(state.fieldOrigin + 1, y);
  if (!state.fullScreen) WriteGlyphs(platform, state.editLine);

  // Number check.
  int32_t value = NumberOfText(TrimToDigits(state.editLine.View()));
  if (state.fullScreen) {
    for (int i = 1; i <= 10; ++i)
      if (state.lines[static_cast<std::size_t>(i)] == " ")
        state.lines[static_cast<std::size_t>(i)].Clear();
  }
  if ((value > 32765 || value < -32765) && state.fieldWidth == 8) {
    state.editLine = "-";
    screen.WriteChar(7);
    CursorState cursor = screen.SaveCursor();
    ShowStatus(state, platform, "That number is too big ");
    platform.clock.Delay(1000);
    screen.ClearToEndOfLine();
    screen.RestoreCursor(cursor);
  }
}

// The steps of the editing loop: a line is started (again after a wrap
// while typing carried a word to the next one), then each turn reads a key
// and acts on it, and its end tests whether the loop ends.
enum class Step { kStartLine, kTurn, kEndOfTurn, kFinish, kEnd };

Step StartLine(EditorState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  state.fieldOrigin = screen.WhereX() - 1;
  state.column = 0;
  state.editLine.Clear();
  int y = screen.WhereY();
  if (state.fullScreen) {
    NormalVideo(state, platform);
    WriteGlyphs(platform,
                std::string(static_cast<std::size_t>(std::max(state.fieldWidth, 0)), ' '));
    screen.GotoXY(1, y);
    state.editLine = state.pendingText;
    WriteGlyphs(platform, state.editLine);
    state.column = state.carryOffset;
    screen.GotoXY(state.column + 1, y);
    state.pendingText.Clear();
  } else {
    screen.GotoXY(state.fieldOrigin + 1, y);
  }
  ReverseVideo(state, platform);
  state.backspaceFlag = false;
  state.lastKey = ' ';
  return Step::kTurn;
}

// Reads a key, has it translated, acts on the code and types it when it is a
// character.
Step Turn(EditorState& state, Platform& platform) {
  state.repeatRequest = false;
  state.column = std::min(state.column + 1, state.fieldWidth + 1);
  if (state.fullScreen) {
    NormalVideo(state, platform);
    CheckPage(state, platform);
    ShowFullStatusLine(state, platform);
  } else {
    // Answers are typed in reverse video, whatever a command left behind.
    ReverseVideo(state, platform);
  }
  ReadKeyWait(state, platform);
  TranslateKey(state, platform);
  state.backspaceFlag = state.lastKey == key::kBackspace;
  if (state.backspaceFlag) state.lastKey = key::kLeft;
  state.literalNext = false;

  uint8_t handled = state.lastKey;
  if (MayChangeTheLine(state, platform)) ActOnKey(state, platform);
  // Only Ctrl-P, and the repeat of a character it typed, make a key
  // literal; an answer asked by a command may have left the flag behind.
  if (!HasRole(handled, kKeepsLiteral)) state.literalNext = false;
  if ((key::IsCharacterCode(state.lastKey) || state.literalNext) &&
      TypeCharacter(state, platform) == Typed::kRestartLine)
    return Step::kStartLine;
  return Step::kEndOfTurn;
}

// The end of a turn, and the test whether the loop ends.
Step EndOfTurn(EditorState& state, Platform& platform) {
  EndTurn(state, platform);
  uint8_t code = state.lastKey;
  if (HasRole(code, kLeaves) && !state.literalNext) {
    if (!state.fullScreen || ConfirmLeaving(state, platform)) return Step::kFinish;
    return Step::kTurn;
  }
  // A character typed through Ctrl-P never ends an answer.
  if (!state.fullScreen && !state.literalNext && HasRole(code, kEndsAnswer)) return Step::kFinish;
  return Step::kTurn;
}

}  // namespace

void StoreLine(EditorState& state) {
  // a line of the text holds 79 characters: an 80th in the edit line is not kept
  state.lines[static_cast<std::size_t>(state.currentLine)] = Line::Cut(state.editLine);
}

void EditLoop(EditorState& state, Platform& platform) {
  state.currentLine = 1;
  state.pendingText = state.lines[1];
  state.carryOffset = 0;
  Step step = Step::kStartLine;
  while (step != Step::kEnd) {
    switch (step) {
      case Step::kStartLine:
        step = StartLine(state, platform);
        break;
      case Step::kTurn:
        step = Turn(state, platform);
        break;
      case Step::kEndOfTurn:
        step = EndOfTurn(state, platform);
        break;
      case Step::kFinish:
        Finish(state, platform);
        step = Step::kEnd;
        break;
      case Step::kEnd:
        break;
    }
  }
}

std::string AskAnswer(EditorState& state, Platform& platform, std::string_view question,
                      int answerColumn, int width) {
  EditingField editing = state;
  ShowStatus(state, platform, question);
  platform.screen.GotoXY(answerColumn, kStatusRow);
  state.fullScreen = false;
  state.fieldWidth = width;
  EditLoop(state, platform);
  std::string answer(state.editLine.View());
  static_cast<EditingField&>(state) = editing;
  return answer;
}

}  // namespace tavik::editor
