// The right margin (F4) and the paragraph refill (Ctrl-B). A paragraph runs
// from the cursor line down to the first line that is empty or begins with
// five blanks; the refill never moves that line or anything below it, unless
// the refilled text would otherwise be lost.
#include "editor/commands/wrap.h"

#include <string>
#include <vector>

#include "editor/commands/key_translation.h"
#include "editor/core/edit_loop.h"
#include "editor/core/editor_keys.h"
#include "editor/core/editor_screen.h"
#include "editor/core/editor_text.h"

namespace tavik::editor {

namespace {

constexpr int kLastParagraphLine = 637;

Line& LineAt(EditorState& state, int line) { return state.lines[static_cast<std::size_t>(line)]; }

bool EndsParagraph(const Line& line) { return line.Empty() || line.View().starts_with("     "); }

// A paragraph's text joined in one, its characters beside its columns.
struct Paragraph {
  std::string text;
  std::vector<WideChar> wide;  // as long as text

  void Append(const Line& line) {
    text += line.View();
    for (std::size_t i = 0; i < line.Length(); ++i) wide.push_back(line.WideAt(i));
  }
  void Append(char c) {
    text.push_back(c);
    wide.emplace_back();
  }
  bool SecondHalfAt(std::size_t k) const {
    return k < wide.size() && wide[k].kind == WideChar::Kind::kSecondHalf;
  }
  Line Take(std::size_t k) {
    Line line = Line::Cut(std::string_view(text).substr(0, k), std::span(wide).first(k));
    text.erase(0, k);
    wide.erase(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(k));
    return line;
  }
};

// Where the text breaks: after the last blank or hyphen within the first
// `width` characters, or at `width` when a blank follows. A word longer than
// the margin is broken hard at the margin, never inside a wide character.
std::size_t CutPosition(const Paragraph& p, std::size_t width) {
  const std::string& text = p.text;
  if (text.size() <= width) return text.size();
  for (std::size_t k = width; k > 0; --k) {
    char at = text[k - 1];
    if (at == ' ' || at == '-' || text[k] == ' ') return k;
  }
  return p.SecondHalfAt(width) && width > 1 ? width - 1 : width;
}

// Takes one output line off the front of the text.
Line TakeLine(Paragraph& text, std::size_t width) {
  Line line = text.Take(CutPosition(text, width));
  if (!text.text.empty() && text.text.front() == ' ') text.Take(1);
  return line;
}

// The refilled lines for lines c..e: e - c cut lines, then the rest on line e
// while it fits in a line; text that would not fit goes on in further lines.
std::vector<Line> Refill(Paragraph text, std::size_t width, int lines) {
  std::vector<Line> out;
  for (int i = 0; i + 1 < lines; ++i) out.push_back(TakeLine(text, width));
  while (text.text.size() > kMaxLineLength) out.push_back(TakeLine(text, width));
  out.push_back(text.Take(text.text.size()));
  return out;
}

bool LastLinesEmpty(EditorState& state, int count) {
  for (int i = kMaxLines - count + 1; i <= kMaxLines; ++i) {
    if (!LineAt(state, i).Empty()) return false;
  }
  return true;
}

// The row-25 text as it stands, so that a prompt interrupted by F4 comes back.
std::string StatusRowText(Platform& platform) {
  std::string text;
  for (int column = 1; column <= 79; ++column)
    text.push_back(static_cast<char>(platform.memory.CharacterAt(kStatusRow, column)));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

void SetLineWidth(EditorState& state, Platform& platform) {
  std::string message = StatusRowText(platform);
  bool fullScreen = state.fullScreen;
  state.fullScreen = false;
  bool graphics = state.graphicsMode;
  state.graphicsMode = false;
  CursorState cursor = platform.screen.SaveCursor();
  int fieldWidth = state.fieldWidth;
  int fieldOrigin = state.fieldOrigin;
  int currentLine = state.currentLine;
  int column = state.column;
  // Inside an answer field `editLine` is the answer, not a text line: only
  // the text's own line goes into the buffer.
  EditLine editLine = state.editLine;
  if (fullScreen) StoreLine(state);

  std::string answer =
      AskAnswer(state, platform, "Line width: " + DecimalText(state.rightMargin), 13, 2);
  if (!answer.empty()) {
    int width = NumberOfText(TrimToDigits(answer));
    if (width > 79) width = 79;
    if (width < 0) width = 0;
    state.rightMargin = static_cast<int16_t>(width);
    if (fullScreen) fieldWidth = width;
  }

  state.currentLine = currentLine;
  state.column = column;
  state.fieldWidth = fieldWidth;
  state.fieldOrigin = fieldOrigin;
  platform.screen.RestoreCursor(cursor);
  StepBack(state);
  if (fullScreen) {
    state.editLine = LineAt(state, currentLine);
  } else {
    state.editLine = editLine;
  }
  if (state.lastKey != key::kEsc && state.lastKey != key::kSave) state.lastKey = key::kNone;
  state.fullScreen = fullScreen;
  state.graphicsMode = graphics;
  if (cursor.row == kStatusRow) {
    ShowStatus(state, platform, message);
    platform.screen.RestoreCursor(cursor);
  }
}

void ReflowParagraph(EditorState& state, Platform& platform) {
  // A margin of 0 holds no text at all: refilling would pile the whole
  // paragraph onto one line, so it is left as it is.
  if (state.editLine.Empty() || !state.wrapMode || !state.fullScreen || state.rightMargin < 1) {
    StepBack(state);
    return;
  }
  StoreLine(state);
  int c = state.currentLine;
  int e = c;
  while (e + 1 <= kLastParagraphLine && !EndsParagraph(LineAt(state, e + 1))) ++e;

  Paragraph text;
  text.Append(LineAt(state, c));
  for (int i = c + 1; i <= e; ++i) {
    if (text.text.empty() || text.text.back() != ' ') text.Append(' ');
    text.Append(LineAt(state, i));
  }
  std::vector<Line> refilled = Refill(text, static_cast<std::size_t>(state.rightMargin), e - c + 1);
  int extra = static_cast<int>(refilled.size()) - (e - c + 1);
  if (extra > 0) {
    // The text needs more lines than the paragraph has: they are opened below
    // it while the end of the buffer is free; otherwise nothing is changed.
    // The refilled paragraph, like any other, ends by line 637 at the latest
    // (at a very narrow margin a long one could need more lines than the
    // whole buffer has below it).
    if (extra > kLastParagraphLine - e || !LastLinesEmpty(state, extra)) {
      platform.screen.WriteChar(7);
      StepBack(state);
      return;
    }
    for (int i = kMaxLines; i > e + extra; --i) LineAt(state, i) = LineAt(state, i - extra);
  }
  for (std::size_t k = 0; k < refilled.size(); ++k)
    if (!(LineAt(state, c + static_cast<int>(k)) == refilled[k]))
      LineAt(state, c + static_cast<int>(k)) = refilled[k];  // a line unchanged keeps its origin
  e += extra > 0 ? extra : 0;

  TextScreen& screen = platform.screen;
  NormalVideo(state, platform);
  int cursorRow = screen.WhereY();
  int lastRow = extra > 0 ? kPageHeight : std::min(kPageHeight, cursorRow + (e - c));
  for (int row = cursorRow; row <= lastRow; ++row) {
    screen.GotoXY(1, row);
    screen.ClearToEndOfLine();
    int line = c + row - cursorRow;
    if (line <= kMaxLines) WriteGlyphs(platform, LineAt(state, line));
  }
  int lineRow = cursorRow + (e - c);
  if (lineRow > kPageHeight) {
    state.currentLine = c + (kPageHeight - cursorRow);
    lineRow = kPageHeight;
  } else {
    state.currentLine = e;
  }
  screen.GotoXY(1, lineRow);
  state.editLine = LineAt(state, state.currentLine);
  state.column = 1;
}

}  // namespace tavik::editor
