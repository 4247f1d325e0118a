// The graphics-character mapping: keys of the main keyboard type the PC's
// line-drawing characters.
#pragma once

#include <cstdint>

namespace tavik::editor {

// The character a single-byte key types in graphics mode.
uint8_t GraphicsCharacter(uint8_t key);

}  // namespace tavik::editor
