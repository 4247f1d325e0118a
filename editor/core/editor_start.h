// The editor's top level: start-up with display detection, then one file
// after another until Esc at an empty file prompt.
#pragma once

#include <string_view>

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

// Start-up: `startDirectory`, the display segment, the defaults.
void StartEditor(EditorState& state, Platform& platform, std::string_view commandLineWord);
// The file loop; returns the exit code (0) after Esc at an empty prompt.
int RunEditor(EditorState& state, Platform& platform);
// One file cycle; true when the user pressed Esc at an empty prompt.
bool ChooseFile(EditorState& state, Platform& platform);
// Full-screen editing of the buffer; ends with `lastKey` 27 or 28.
void EditText(EditorState& state, Platform& platform);

}  // namespace tavik::editor
