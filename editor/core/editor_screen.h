// The editor's screen: the two colour states, the status row with its
// messages and status lines, the screen save, the printer echo, the key read.
#pragma once

#include <span>
#include <string_view>

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void NormalVideo(EditorState& state, Platform& platform);
void ReverseVideo(EditorState& state, Platform& platform);
// Shows a message on the status row; returns it unchanged.
std::string_view ShowStatus(EditorState& state, Platform& platform, std::string_view message);
// The short status line.
void ShowStatusLine(EditorState& state, Platform& platform);
// The full-screen status line, drawn before every key while the text is edited.
void ShowFullStatusLine(EditorState& state, Platform& platform);
// Waits for a key; its byte goes into `lastKey` (0 for a two-byte key).
void ReadKeyWait(EditorState& state, Platform& platform);
void SaveScreen(EditorState& state, Platform& platform);
void RestoreScreen(EditorState& state, Platform& platform);
void TogglePrinterEcho(EditorState& state, Platform& platform);
void OpenEchoChannel(EditorState& state, Platform& platform);
// Writes text at the cursor showing every byte as its glyph (a tab or a bell
// read from a file is shown, not obeyed). Never wraps or scrolls: what would
// pass column 80 is not shown, and the cursor stops there.
void WriteGlyphs(Platform& platform, std::string_view text, std::span<const WideChar> wide = {});
template <std::size_t N>
void WriteGlyphs(Platform& platform, const WideText<N>& text) {
  WriteGlyphs(platform, text.View(), text.Wide());
}
// The same, then a line end (carriage return and line feed).
void WriteGlyphLine(Platform& platform, std::string_view text, std::span<const WideChar> wide = {});
template <std::size_t N>
void WriteGlyphLine(Platform& platform, const WideText<N>& text) {
  WriteGlyphLine(platform, text.View(), text.Wide());
}

}  // namespace tavik::editor
