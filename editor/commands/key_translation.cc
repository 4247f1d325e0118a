// The key translation and the choice prompts.
#include "editor/commands/key_translation.h"

namespace tavik::editor {

void TranslateKey(EditorState&, Platform&) {}
void AskChoice(EditorState&, Platform&, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}

}  // namespace tavik::editor
