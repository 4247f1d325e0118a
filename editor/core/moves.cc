// Full-screen movement, paging and typing-time wrap.
#include "editor/core/moves.h"

namespace tavik::editor {

void RedrawCursorRow(EditorState&, Platform&) {}
void PreviousLineEnd(EditorState&, Platform&) {}
void NextLineStart(EditorState&, Platform&) {}
void LineUp(EditorState&, Platform&) {}
void LineDown(EditorState&, Platform&) {}
void SplitLine(EditorState&, Platform&) {}
void NextLine(EditorState&, Platform&) {}
void DeleteLine(EditorState&, Platform&) {}
void WordLeft(EditorState&, Platform&) {}
void WordRight(EditorState&, Platform&) {}
void CheckPage(EditorState&, Platform&) {}
void PageDown(EditorState&, Platform&) {}
void PageUp(EditorState&, Platform&) {}
void WrapWhileTyping(EditorState&, Platform&, uint8_t) {}
void OpenLineAt(EditorState&, int) {}
void DrawLines(EditorState&, Platform&, int) {}

}  // namespace tavik::editor
