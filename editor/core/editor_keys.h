// The editor's own key codes: what a key is once translated, the single
// control codes of the classic control-key editors (Up is Ctrl-E, PgDn
// Ctrl-C, ...). Two-byte PC keys become these in TranslateKey; the scan codes
// of the second byte are platform/keyboard.h's `scan::`.
#pragma once

#include <cstdint>

namespace tavik::editor::key {

inline constexpr uint8_t kNone = 0;           // a key that has done all it does
inline constexpr uint8_t kWordLeft = 1;       // Ctrl-A, Ctrl-Left
inline constexpr uint8_t kReflow = 2;         // Ctrl-B, F3: refills the paragraph
inline constexpr uint8_t kPageDown = 3;       // Ctrl-C, PgDn
inline constexpr uint8_t kRight = 4;          // Ctrl-D, Right
inline constexpr uint8_t kUp = 5;             // Ctrl-E, Up, Ctrl-PgUp
inline constexpr uint8_t kWordRight = 6;      // Ctrl-F, Ctrl-Right
inline constexpr uint8_t kGraphics = 7;       // Ctrl-G: line-drawing characters on or off
inline constexpr uint8_t kBackspace = 8;      // read as kLeft, with the backspace flag
inline constexpr uint8_t kTab = 9;            // Ctrl-I, Tab
inline constexpr uint8_t kBlock = 11;         // Ctrl-K, Alt-F4: the block menu
inline constexpr uint8_t kFindAgain = 12;     // Ctrl-L
inline constexpr uint8_t kEnter = 13;         // Ctrl-M, Enter
inline constexpr uint8_t kNextAnswer = 14;    // Ctrl-N: ends an answer
inline constexpr uint8_t kLiteral = 16;       // Ctrl-P: the next key is typed as it is
inline constexpr uint8_t kFindMenu = 17;      // Ctrl-Q, F2, Ctrl-End
inline constexpr uint8_t kPageUp = 18;        // Ctrl-R, PgUp
inline constexpr uint8_t kLeft = 19;          // Ctrl-S, Left
inline constexpr uint8_t kDeleteWord = 20;    // Ctrl-T, F7
inline constexpr uint8_t kSaveKey = 22;       // Ctrl-V, F6: read as kSave
inline constexpr uint8_t kWrap = 23;          // Ctrl-W: wrap while typing on or off
inline constexpr uint8_t kDown = 24;          // Ctrl-X, Down, Ctrl-PgDn
inline constexpr uint8_t kEraseLine = 25;     // Ctrl-Y, F9
inline constexpr uint8_t kEsc = 27;           // leaves without saving
inline constexpr uint8_t kSave = 28;          // saves and leaves
inline constexpr uint8_t kDisplayFile = 29;   // F5
inline constexpr uint8_t kHelp = 30;          // the built-in help screen
inline constexpr uint8_t kDelete = 253;       // Del: the character at the cursor
inline constexpr uint8_t kNoCharacter = 255;  // a code that is never typed

// The codes that are characters to type.
inline constexpr bool IsCharacterCode(uint8_t c) {
  return c >= 32 && c != kDelete && c != kNoCharacter;
}

}  // namespace tavik::editor::key
