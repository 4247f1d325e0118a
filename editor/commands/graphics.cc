// The graphics-character mapping: letters by rule, the digits as the double
// frame in the layout of the numeric keypad, and a few single keys.
#include "editor/commands/graphics.h"

namespace tavik::editor {

uint8_t GraphicsCharacter(uint8_t key) {
  if (key >= 'a' && key <= 'z') return static_cast<uint8_t>(key + 0x4F);
  if (key >= 'A' && key <= 'V') return static_cast<uint8_t>((key + 0x89) & 0xFF);
  switch (key) {
    case '7':
      return 0xC9;
    case '8':
      return 0xCB;
    case '9':
      return 0xBB;
    case '4':
      return 0xCC;
    case '5':
      return 0xCE;
    case '6':
      return 0xB9;
    case '1':
      return 0xC8;
    case '2':
      return 0xCA;
    case '3':
      return 0xBC;
    case '=':
      return 0xCD;
    case '"':
      return 0xBA;
    case 'W':
      return 0xAE;
    case 'X':
      return 0xAF;
    case 'Y':
      return 0xEA;
    case 'Z':
      return 0xFE;
    case '[':
      return 0xEC;
    case '\\':
      return 0xEF;
    case ']':
      return 0xF0;
    default:
      return key;
  }
}

}  // namespace tavik::editor
