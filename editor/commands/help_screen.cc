// The built-in help screen with its file lists, and the help files.
#include "editor/commands/help_screen.h"

namespace tavik::editor {

void ShowHelpScreen(EditorState&, Platform&) {}
void ListFiles(EditorState&, Platform&, std::string_view) {}
void ShowHelpFile(EditorState&, Platform&) {}

}  // namespace tavik::editor
