// F8: the text checked as a menu file, by the runtime's own checker.
#include "editor/commands/menu_check.h"

#include <string>
#include <vector>

#include "editor/core/edit_loop.h"
#include "editor/core/editor_screen.h"
#include "editor/core/text_buffer.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "runtime/core/menu_check.h"

namespace tavik::editor {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Waits for a key; true when it is F8. A two-byte key goes whole.
bool NextKeyIsF8(Platform& platform) {
  // A two-byte key arrives as 0 and then its scan code. The second byte is read here even when it
  // is not F8, since left waiting it would reach the editor as a key of its own. A 0 with nothing
  // behind it returns false without blocking.
  if (platform.keyboard.ReadKey() != 0 || !platform.keyboard.KeyPressed()) return false;
  return platform.keyboard.ReadKey() == scan::kF8;
}

}  // namespace

void CheckMenuFile(EditorState& state, Platform& platform) {
  CursorState cursor = platform.screen.SaveCursor();
  std::string name(state.nameWithoutDrive.View());
  // The comparison is case-sensitive, and any other name returns before the text is touched.
  if (!EndsWith(name, ".MNU") && !EndsWith(name, ".I-O")) {
    ShowStatus(state, platform, "F8 checks menu files (*.MNU, *.I-O) -- press a key ");
    NextKeyIsF8(platform);
    platform.screen.RestoreCursor(cursor);
    return;
  }
  // The line being edited is held apart in `editLine`, so it goes back among the lines before they
  // are copied for the checker.
  StoreLine(state);
  std::vector<runtime::MenuTextLine> lines;
  for (int i = 1; i <= LastTextLine(state); ++i)
    lines.push_back({state.lines[static_cast<std::size_t>(i)].Str(), false});
  runtime::MenuChecker checker(platform);
  checker.CheckText(name, lines,
                    name == "HELP.MNU" ? runtime::MenuMode::kHelp : runtime::MenuMode::kMenu);
  const std::vector<runtime::Finding>& findings = checker.Findings();
  if (findings.empty()) {
    ShowStatus(state, platform, name + ": nothing to tell -- press a key ");
    NextKeyIsF8(platform);
  }
  // F8 steps on and wraps: with three findings `i` runs 0, 1, 2, 0, until another key breaks out.
  // With none the condition fails at once, so the modulo never divides by zero.
  for (std::size_t i = 0; i < findings.size(); i = (i + 1) % findings.size()) {
    const runtime::Finding& finding = findings[i];
    std::string shown = "[" + DecimalText(static_cast<long>(i + 1)) + "/" +
                        DecimalText(static_cast<long>(findings.size())) + "] " +
                        DecimalText(finding.line) + ": " + (finding.note ? "note: " : "") +
                        finding.message;
    ShowStatus(state, platform, shown.substr(0, 79));
    if (!NextKeyIsF8(platform)) break;
  }
  platform.screen.RestoreCursor(cursor);
}

}  // namespace tavik::editor
