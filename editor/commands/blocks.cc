// Line blocks: mark, hide, erase, copy, move, write, read; and the page drawing.
#include "editor/commands/blocks.h"

namespace tavik::editor {

void BlockCommand(EditorState&, Platform&) {}
void ShowPage(EditorState&, Platform&, int) {}
void ShowBlock(EditorState&, Platform&) {}

}  // namespace tavik::editor
