// The editor's screen: the two colour states, the status row with its
// messages and status lines, the screen save, the printer echo, the key read.
#include "editor/core/editor_screen.h"

#include <algorithm>
#include <string>

#include "platform/text.h"

namespace tavik::editor {

namespace {

std::string ModeTexts(const EditorState& state) {
  std::string text = state.wrapMode ? "  ^WrapOn" : "  ^WrapOff";
  text += state.insertMode ? " InsOn" : " InsOff";
  text += state.graphicsMode ? " ^GrphOn" : " ^GrphOff";
  return text;
}

}  // namespace

void NormalVideo(EditorState&, Platform& platform) {
  platform.screen.SetAttribute(kNormalAttribute);
}

void ReverseVideo(EditorState&, Platform& platform) {
  platform.screen.SetAttribute(kReverseAttribute);
}

std::string_view ShowStatus(EditorState& state, Platform& platform, std::string_view message) {
  TextScreen& screen = platform.screen;
  std::string_view shown = message.substr(0, std::min<std::size_t>(message.size(), 80));
  ReverseVideo(state, platform);
  // Straight into the cells, every byte as its glyph: a message may carry a
  // name or find text typed with Ctrl-P, and a line feed or carriage return
  // written at the cursor would move it or scroll the whole screen up; so
  // would column 80.
  std::string row(shown.substr(0, 79));
  if (row.size() < 79) row.append(79 - row.size(), ' ');
  screen.WriteDirect(kStatusRow, 1, row, kReverseAttribute);
  if (shown.size() == 80) screen.WriteDirect(kStatusRow, 80, shown.substr(79), kReverseAttribute);
  screen.GotoXY(static_cast<int>(std::min<std::size_t>(shown.size(), 79)) + 1, kStatusRow);
  NormalVideo(state, platform);
  return message;
}

void ShowStatusLine(EditorState& state, Platform& platform) {
  std::string text(state.statusName.View());
  text += "    F1=HELP";
  text += ModeTexts(state);
  ShowStatus(state, platform, text);
}

void ShowFullStatusLine(EditorState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  int x = screen.WhereX();
  int y = screen.WhereY();
  std::string text(state.fileName.View());
  text += "  Line " + DecimalText(state.currentLine);
  text += "  Col " + DecimalText(state.column);
  text += "  F1=help  F9=eraseLine";
  text += ModeTexts(state);
  ShowStatus(state, platform, text);
  screen.GotoXY(std::max(x, 1), y);
}

void ReadKeyWait(EditorState& state, Platform& platform) {
  state.lastKey = platform.keyboard.ReadKey();
}

void SaveScreen(EditorState& state, Platform& platform) {
  state.savedCursorColumn = platform.screen.WhereX();
  state.savedCursorRow = platform.screen.WhereY();
  state.screenSave = std::make_unique<std::array<uint8_t, 4096>>();
  state.screenSaveWide = std::make_unique<std::array<WideChar, kScreenColumns * kScreenRows>>();
  if (state.videoSegment == kColourSegment || state.videoSegment == kMonochromeSegment) {
    std::copy(platform.memory.video.begin(), platform.memory.video.end(),
              state.screenSave->begin());
    *state.screenSaveWide = platform.memory.wide;
  }
}

void RestoreScreen(EditorState& state, Platform& platform) {
  if (state.screenSave &&
      (state.videoSegment == kColourSegment || state.videoSegment == kMonochromeSegment)) {
    std::copy(state.screenSave->begin(), state.screenSave->end(), platform.memory.video.begin());
    if (state.screenSaveWide) platform.memory.wide = *state.screenSaveWide;
    // Every cell is written again, so that whatever a command printed over
    // the screen meanwhile goes, blanks included.
    platform.memory.cellWritten.fill(1);
  }
  platform.screen.GotoXY(state.savedCursorColumn, state.savedCursorRow);
  state.screenSave.reset();
  state.screenSaveWide.reset();
}

void TogglePrinterEcho(EditorState& state, Platform& platform) {
  state.printerEcho = !state.printerEcho;
  TextScreen& screen = platform.screen;
  int x = screen.WhereX();
  int y = screen.WhereY();
  WriteGlyphs(platform, state.printerEcho ? "  prntON" : " prntOFF");
  platform.clock.Delay(1500);
  // Back over the eight characters; the cursor stops at the screen's edge,
  // so it goes back to where it stood.
  screen.GotoXY(x, y);
  screen.ClearToEndOfLine();
  OpenEchoChannel(state, platform);
}

void OpenEchoChannel(EditorState& state, Platform& platform) {
  if (state.echoChannelOpen) platform.files.Close(state.echoChannel);
  state.echoChannelOpen = false;
  int error = platform.files.Open(state.printerEcho ? "LPT1" : "CON", OpenMode::kWriteText,
                                  state.echoChannel);
  if (error != 0) platform.process.RuntimeError(error, "OpenEchoChannel");
  state.echoChannelOpen = true;
}

}  // namespace tavik::editor

namespace tavik::editor {

void WriteGlyphs(Platform& platform, std::string_view text, std::span<const WideChar> wide) {
  TextScreen& screen = platform.screen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int x = screen.WhereX();
    int y = screen.WhereY();
    int column = screen.WindowLeft() + x - 1;
    int row = screen.WindowTop() + y - 1;
    screen.WriteDirect(row, column, text.substr(i, 1),
                       i < wide.size() ? wide.subspan(i, 1) : std::span<const WideChar>(),
                       screen.Attribute());
    if (column >= screen.WindowRight()) return;
    screen.GotoXY(x + 1, y);
  }
}

void WriteGlyphLine(Platform& platform, std::string_view text, std::span<const WideChar> wide) {
  WriteGlyphs(platform, text, wide);
  platform.screen.WriteChar(13);
  platform.screen.WriteChar(10);
}

}  // namespace tavik::editor
