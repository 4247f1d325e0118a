// Printing the text from the cursor line, and one DOS command.
#include "editor/commands/print_and_dos.h"

namespace tavik::editor {

void PrintText(EditorState&, Platform&) {}
void RunDosCommand(EditorState&, Platform&) {}

}  // namespace tavik::editor
