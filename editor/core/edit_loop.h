// The editing loop: full-screen editing of the text, and the one-line field
// editor of every answer typed on the status row.
#pragma once

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void EditLoop(EditorState& state, Platform& platform);
// Buffer line `currentLine` := `editLine`, cut to 79 characters.
void StoreLine(EditorState& state);
// Asks an answer on the status row: the question, the cursor at `answerColumn`,
// `width` characters at most; returns the answer (`lastKey` the ending key).
// The editing field (EditingField) is put back whole after the answer.
std::string AskAnswer(EditorState& state, Platform& platform, std::string_view question,
                      int answerColumn, int width);

}  // namespace tavik::editor
