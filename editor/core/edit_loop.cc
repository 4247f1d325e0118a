// The editing loop and the one-line field editor.
#include "editor/core/edit_loop.h"

namespace tavik::editor {

void EditLoop(EditorState&, Platform&) {}
void StoreLine(EditorState& state) { state.lines[static_cast<std::size_t>(state.currentLine)] = state.editLine; }
std::string AskAnswer(EditorState&, Platform&, std::string_view, int, int) { return {}; }

}  // namespace tavik::editor
