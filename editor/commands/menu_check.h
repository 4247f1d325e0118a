// F8: the menu file being edited, checked as the runtime would read it: each
// finding in turn on the status row.
#pragma once

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

// Checks the text (the line being edited as it stands) as the menu file it
// is; shows the first finding, F8 the next, any other key goes back to the
// text. The key is not typed.
void CheckMenuFile(EditorState& state, Platform& platform);

}  // namespace tavik::editor
