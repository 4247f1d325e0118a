// The right margin (F4) and the paragraph refill.
#include "editor/commands/wrap.h"

namespace tavik::editor {

void SetLineWidth(EditorState&, Platform&) {}
void ReflowParagraph(EditorState&, Platform&) {}

}  // namespace tavik::editor
