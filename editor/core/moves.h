// Full-screen movement between lines, paging and word wrap while typing.
#pragma once

#include <cstdint>

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void RedrawCursorRow(EditorState& state, Platform& platform);
void PreviousLineEnd(EditorState& state, Platform& platform);
void NextLineStart(EditorState& state, Platform& platform);
void LineUp(EditorState& state, Platform& platform);
void LineDown(EditorState& state, Platform& platform);
void SplitLine(EditorState& state, Platform& platform);  // Enter in insert mode
void NextLine(EditorState& state, Platform& platform);   // Enter in overwrite mode
void DeleteLine(EditorState& state, Platform& platform);
void WordLeft(EditorState& state, Platform& platform);
void WordRight(EditorState& state, Platform& platform);
void CheckPage(EditorState& state, Platform& platform);
void PageDown(EditorState& state, Platform& platform);
void PageUp(EditorState& state, Platform& platform);
// Typing into a full line with word wrap on; true when it restarts the line.
void WrapWhileTyping(EditorState& state, Platform& platform, uint8_t c);
// Moves buffer lines `from`..kMaxLines-1 down by one; the old last line is lost.
void OpenLineAt(EditorState& state, int from);
// Draws buffer lines `first`..`first`+23 on rows 1-24 (each followed by a line end).
void DrawLines(EditorState& state, Platform& platform, int first);

}  // namespace tavik::editor
