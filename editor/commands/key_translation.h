// The key translation every key passes through, and the choice prompts.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void TranslateKey(EditorState& state, Platform& platform);
// Waits until a key translates to one of the answers (at most five) and
// returns it (also left in `lastKey`). A question of fewer than five answers
// also ends on a key that translates to nothing (key::kNone), as the classic
// prompt filled its unused places with 0.
uint8_t AskChoice(EditorState& state, Platform& platform, std::initializer_list<uint8_t> answers);
// One off `column`, not below 0.
inline void StepBack(EditorState& state) {
  if (state.column > 0) --state.column;
}

}  // namespace tavik::editor
