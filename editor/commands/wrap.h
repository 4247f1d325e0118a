// The right margin (F4) and the paragraph refill.
#pragma once

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void SetLineWidth(EditorState& state, Platform& platform);
void ReflowParagraph(EditorState& state, Platform& platform);

}  // namespace tavik::editor
