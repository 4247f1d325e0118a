// The built-in help screen with its file lists, and the help files E1.HLP and E2.HLP.
#pragma once

#include <string_view>

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void ShowHelpScreen(EditorState& state, Platform& platform);
void ListFiles(EditorState& state, Platform& platform, std::string_view mask);
void ShowHelpFile(EditorState& state, Platform& platform);

}  // namespace tavik::editor
