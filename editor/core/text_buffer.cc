// The text buffer: reading a file into it and saving it.
#include "editor/core/text_buffer.h"

namespace tavik::editor {

uint8_t LoadText(EditorState&, Platform&) { return 'N'; }
void SaveText(EditorState&, Platform&) {}
void CopyFile(EditorState&, Platform&, std::string_view, std::string_view) {}
int LastTextLine(const EditorState& state, int from) {
  for (int i = kMaxLines; i >= from; --i)
    if (!state.lines[static_cast<std::size_t>(i)].Empty()) return i;
  return 0;
}

}  // namespace tavik::editor
