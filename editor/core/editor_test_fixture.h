// A fresh editor on the test platform, for the editor's logic tests: a state
// record, a scripted keyboard, a screen to look at and a disk in a temporary
// directory. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/edit_loop.h"
#include "editor/core/editor_start.h"
#include "editor/core/editor_state.h"
#include "editor/core/moves.h"
#include "platform/testing/test_platform.h"

namespace tavik::editor {

// The fake clock, also keeping what the status row showed at every wait: a
// message that stays for some seconds is gone again once its command is over.
class StatusWatchingClock : public Clock {
 public:
  StatusWatchingClock(FakeClock& clock, const PcMemory& memory) : clock_(clock), memory_(memory) {}
  DateTime Now() override { return clock_.Now(); }
  void Delay(int milliseconds) override {
    shown.push_back(ScreenRow(memory_, 25));
    clock_.Delay(milliseconds);
  }

  std::vector<std::string> shown;

 private:
  FakeClock& clock_;
  const PcMemory& memory_;
};

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() {
    state.videoSegment = kColourSegment;
    state.rightMargin = 79;
    state.fieldWidth = 79;
  }

  // Lines 1, 2, ... of the buffer.
  void SetText(std::initializer_list<std::string_view> text) {
    int i = 1;
    for (std::string_view line : text) state.lines[static_cast<std::size_t>(i++)] = Line::Cut(line);
  }
  std::string LineAt(int number) const {
    return state.lines[static_cast<std::size_t>(number)].Str();
  }

  // Full-screen editing of the buffer, as the file loop starts it, on a page
  // drawn from line 1; runs until the keys run out (or the user leaves).
  // True when the editing ended by itself.
  bool Edit(std::string_view name = "MENU.MNU") {
    state.fileName = Text<80>::Cut(name);
    state.statusName = Text<14>::Cut(name);
    state.nameWithoutDrive = Text<14>::Cut(name);
    platform.screen.SetWindow(1, 1, 80, 25);
    DrawLines(state, platform, 1);
    try {
      EditText(state, platform);
      return true;
    } catch (const ScriptedKeyboard::OutOfKeys&) {
      return false;
    }
  }

  // The one-line field editor on the status row at `column`.
  std::string Answer(int column, int width) {
    try {
      return AskAnswer(state, platform, "Question: ", column, width);
    } catch (const ScriptedKeyboard::OutOfKeys&) {
      ADD_FAILURE() << "the answer did not end";
      return {};
    }
  }

  ScriptedKeyboard& Keys() { return test.keyboard; }
  std::string Row(int row) const { return ScreenRow(test.memory, row); }
  int CursorColumn() const { return platform.screen.WhereX(); }
  int CursorRow() const { return platform.screen.WhereY(); }
  uint32_t Bells() const { return test.memory.bellCount; }

  TestPlatform test;
  Platform& platform = test.Services();
  // The same platform, with the status row looked at whenever the editor waits.
  StatusWatchingClock watchingClock{test.clock, test.memory};
  Platform watched{test.memory, test.screen, test.keyboard,     watchingClock, *test.disk,
                   *test.disk,  *test.disk,  *test.interpreter, test.process};
  std::unique_ptr<EditorState> owned = std::make_unique<EditorState>();
  EditorState& state = *owned;
};

}  // namespace tavik::editor
