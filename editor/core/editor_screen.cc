// The editor's screen and status row.
#include "editor/core/editor_screen.h"

namespace tavik::editor {

void NormalVideo(EditorState&, Platform&) {}
void ReverseVideo(EditorState&, Platform&) {}
std::string_view ShowStatus(EditorState&, Platform&, std::string_view message) { return message; }
void ShowStatusLine(EditorState&, Platform&) {}
void ShowFullStatusLine(EditorState&, Platform&) {}
void ReadKeyWait(EditorState& state, Platform& platform) { state.lastKey = platform.keyboard.ReadKey(); }
void SaveScreen(EditorState&, Platform&) {}
void RestoreScreen(EditorState&, Platform&) {}
void TogglePrinterEcho(EditorState&, Platform&) {}
void OpenEchoChannel(EditorState&, Platform&) {}

}  // namespace tavik::editor
