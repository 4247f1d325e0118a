// Finding a character sequence ignoring case, and erasing to the end of a line.
#include "editor/commands/find.h"

namespace tavik::editor {

void FindCommand(EditorState&, Platform&, FindChoice) {}
void FindNext(EditorState&, Platform&) {}

}  // namespace tavik::editor
