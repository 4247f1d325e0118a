// The key translation every key passes through, and the choice prompts.
#pragma once

#include <cstdint>

#include "editor/core/editor_state.h"
#include "platform/platform.h"

namespace tavik::editor {

void TranslateKey(EditorState& state, Platform& platform);
// Waits until a key translates to one of the five values (0 = place not needed).
void AskChoice(EditorState& state, Platform& platform, uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e);
// One off `column`, not below 0.
inline void StepBack(EditorState& state) {
  if (state.column > 0) --state.column;
}

}  // namespace tavik::editor
