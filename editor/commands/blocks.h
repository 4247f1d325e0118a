// Line blocks: mark, hide, erase, copy, move, write, read; and the page drawing they use.
#pragma once

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void BlockCommand(EditorState& state, Platform& platform);
void ShowPage(EditorState& state, Platform& platform, int line);
void ShowBlock(EditorState& state, Platform& platform);

}  // namespace tavik::editor
