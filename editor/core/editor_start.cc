// The editor's top level: start-up, then one file after another.
#include "editor/core/editor_start.h"

namespace tavik::editor {

void StartEditor(EditorState&, Platform&, std::string_view) {}
int RunEditor(EditorState&, Platform&) { return 0; }
bool ChooseFile(EditorState&, Platform&) { return true; }
void EditText(EditorState&, Platform&) {}

}  // namespace tavik::editor
