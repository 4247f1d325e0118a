// The graphics-character mapping.
#include "editor/commands/graphics.h"

namespace tavik::editor {

uint8_t GraphicsCharacter(uint8_t key) { return key; }

}  // namespace tavik::editor
