// Finding a character sequence ignoring case, and erasing to the end of a line.
#pragma once

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void FindCommand(EditorState& state, Platform& platform, FindChoice preselected);
void FindNext(EditorState& state, Platform& platform);

}  // namespace tavik::editor
