// Printing the text from the cursor line, and one DOS command.
#pragma once

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void PrintText(EditorState& state, Platform& platform);
void RunDosCommand(EditorState& state, Platform& platform);

}  // namespace tavik::editor
