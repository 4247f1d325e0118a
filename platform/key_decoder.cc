// The key decoder: xterm, VT, rxvt and Linux console input forms to PC keys.
#include "platform/key_decoder.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/pc_memory.h"
#include "platform/text_encoding.h"

namespace tavik {
namespace {

constexpr uint8_t kEsc = 0x1B;

// The keys that come as sequences, with their PC scan codes plain, with
// Shift, with Ctrl and with Alt (as the PC's enhanced keyboard gives them).
enum class Named {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kInsert,
  kDelete,
  kPageUp,
  kPageDown,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kBackTab
};

struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 23> kNamedScanCodes = {{
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x53, 0x93, 0xA3},  // Delete
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x0F, 0x0F, 0x94, 0xA5},  // Shift-Tab (Ctrl-Tab, Alt-Tab)
}};

// Modifier bits as the terminal numbers them (parameter - 1).
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

PcKey NamedKey(Named key, int modifiers) {
  const ScanCodes& codes = kNamedScanCodes[static_cast<std::size_t>(key)];
  PcKey pc;
  if (modifiers & kModShift) pc.shiftState |= kShiftLeft;
  if (modifiers & kModCtrl) pc.shiftState |= kShiftCtrl;
  if (modifiers & (kModAlt | kModMeta)) pc.shiftState |= kShiftAlt;
  if (key == Named::kBackTab) pc.shiftState |= kShiftLeft;
  if (modifiers & kModCtrl) {
    pc.scanCode = codes.ctrl;
  } else if (modifiers & (kModAlt | kModMeta)) {
    pc.scanCode = codes.alt;
  } else if (modifiers & kModShift) {
    pc.scanCode = codes.shift;
  } else {
    pc.scanCode = codes.plain;
  }
  return pc;
}

// The PC scan codes of the letter and digit keys, as Alt with them gives.
constexpr std::array<uint8_t, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Alt-1 .. Alt-9, Alt-0.
constexpr uint8_t AltDigitScanCode(uint8_t digit) {
  return digit == '0' ? 0x81 : static_cast<uint8_t>(0x78 + (digit - '1'));
}

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The numbers of a CSI parameter text "1;5"; empty fields are 0.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// The key of "CSI n ~" (and of the rxvt forms ending in $, ^, @).
std::optional<Named> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Named::kHome;
    case 2:
      return Named::kInsert;
    case 3:
      return Named::kDelete;
    case 4:
    case 8:
      return Named::kEnd;
    case 5:
      return Named::kPageUp;
    case 6:
      return Named::kPageDown;
    case 11:
      return Named::kF1;
    case 12:
      return Named::kF2;
    case 13:
      return Named::kF3;
    case 14:
      return Named::kF4;
    case 15:
      return Named::kF5;
    case 17:
      return Named::kF6;
    case 18:
      return Named::kF7;
    case 19:
      return Named::kF8;
    case 20:
      return Named::kF9;
    case 21:
      return Named::kF10;
    case 23:
      return Named::kF11;
    case 24:
      return Named::kF12;
    default:
      return std::nullopt;
  }
}

// The key of a final letter after CSI or SS3.
std::optional<Named> LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return Named::kUp;
    case 'B':
      return Named::kDown;
    case 'C':
      return Named::kRight;
    case 'D':
      return Named::kLeft;
    case 'H':
      return Named::kHome;
    case 'F':
      return Named::kEnd;
    case 'P':
      return Named::kF1;
    case 'Q':
      return Named::kF2;
    case 'R':
      return Named::kF3;
    case 'S':
      return Named::kF4;
    case 'Z':
      return Named::kBackTab;
    default:
      return std::nullopt;
  }
}

constexpr std::string_view kPasteStart = "200";
constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

void KeyDecoder::Add(uint8_t byte) {
  held_.push_back(static_cast<char>(byte));
  idleMs_ = 0;
  Decode(false);
}

void KeyDecoder::Timeout(int elapsedMs) {
  if (held_.empty()) return;
  idleMs_ += elapsedMs;
  if (idleMs_ >= kEscapeTimeoutMs) Decode(true);
}

void KeyDecoder::EndOfRead() {
  if ((held_ == "\x1b" || held_ == "\x1b\x1b") && !pasting_) Decode(true);
}

std::optional<PcKey> KeyDecoder::NextKey() {
  if (keys_.empty()) return std::nullopt;
  PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Emit(PcKey key) {
  keys_.push_back(key);
  shiftState_ = key.shiftState;
}

void KeyDecoder::EmitCharacter(uint8_t c) {
  PcKey key;
  key.character = c;
  if (c == 0) {
    // Ctrl-@ (Ctrl-Space): on the PC, 0 and the scan code of the 2 key.
    key.scanCode = 0x03;
    key.shiftState = kShiftCtrl;
  } else if (c >= 'A' && c <= 'Z') {
    key.shiftState = kShiftLeft;
  } else if (c < 0x20 && c != 8 && c != 9 && c != 13 && c != kEsc) {
    key.shiftState = kShiftCtrl;
  }
  Emit(key);
}

void KeyDecoder::Decode(bool atEnd) {
  while (!held_.empty()) {
    bool needMore = false;
    std::size_t used = 0;
    bool altPrefixBefore = altPrefix_;
    if (pasting_) {
      // Inside a paste everything is text, until the end marker.
      if (static_cast<uint8_t>(held_[0]) == kEsc) {
        std::string_view held(held_);
        if (held.starts_with(kPasteEnd)) {
          pasting_ = false;
          used = kPasteEnd.size();
        } else if (kPasteEnd.starts_with(held) && !atEnd) {
          needMore = true;
        } else {
          used = 1;  // an Esc in pasted text is not a key
        }
      } else if (held_[0] == '\r' || held_[0] == '\n') {
        // Pasted lines end as if Enter were pressed; CR LF is one line end.
        if (held_[0] == '\r' && held_.size() < 2 && !atEnd) {
          needMore = true;
        } else {
          EmitCharacter(13);
          used = held_[0] == '\r' && held_.size() >= 2 && held_[1] == '\n' ? 2 : 1;
        }
      } else {
        used = ParseCharacter(atEnd, needMore);
      }
    } else if (static_cast<uint8_t>(held_[0]) == kEsc) {
      used = ParseEscape(atEnd, needMore);
    } else {
      used = ParseCharacter(atEnd, needMore);
    }
    if (needMore) return;
    // The Alt of an Esc prefix belongs to the one sequence after it.
    if (altPrefixBefore) altPrefix_ = false;
    held_.erase(0, used);
  }
  idleMs_ = 0;
}

std::size_t KeyDecoder::ParseCharacter(bool atEnd, bool& needMore) {
  auto lead = static_cast<uint8_t>(held_[0]);
  if (lead == 0x7F || lead == 8) {
    EmitCharacter(8);
    return 1;
  }
  if (lead < 0x80) {
    EmitCharacter(lead);
    return 1;
  }
  // UTF-8: find the length from the lead byte; stray continuation bytes and
  // invalid leads are dropped.
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead > 0xF4) length = 0;
  if (length == 0) return 1;
  char32_t codePoint = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= held_.size()) {
      if (atEnd) return held_.size();  // cut short: dropped
      needMore = true;
      return 0;
    }
    auto b = static_cast<uint8_t>(held_[i]);
    if ((b & 0xC0) != 0x80) return i;  // broken: drop what was read, decode b anew
    codePoint = (codePoint << 6) | (b & 0x3Fu);
  }
  bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (!overlong && !surrogate && codePoint <= 0x10FFFF) {
    // The glyphs of codes 1-31 (a smiley, a bullet, arrows, a note) are only
    // shown: typed as those codes they would be Ctrl keys (a bullet Ctrl-G,
    // a left arrow Esc, a note Enter), so a typed or pasted one is dropped.
    auto byte = Cp437FromCodePoint(codePoint);
    if (byte && *byte >= 0x20) {
      EmitCharacter(*byte);
    } else if (anyCharacter_) {
      PcKey key;
      key.character = kStandIn;
      key.wide = WideChar::Of(ColumnsOf(codePoint) == 2   ? WideChar::Kind::kWide
                              : ColumnsOf(codePoint) == 0 ? WideChar::Kind::kMarks
                                                          : WideChar::Kind::kNarrow,
                              std::string_view(held_).substr(0, length));
      Emit(key);
    } else {
      ++refused_;
    }
  }
  return length;
}

std::size_t KeyDecoder::ParseEscape(bool atEnd, bool& needMore) {
  if (held_.size() < 2) {
    if (!atEnd) {
      needMore = true;
      return 0;
    }
    EmitCharacter(kEsc);
    return 1;
  }
  auto second = static_cast<uint8_t>(held_[1]);
  if (second == kEsc && !altPrefix_) {
    // Esc and then a key sequence (Alt-F1 as ESC ESC O P): the key with Alt.
    if (held_.size() < 3) {
      if (!atEnd) {
        needMore = true;
        return 0;
      }
      EmitCharacter(kEsc);
      return 1;
    }
    auto third = static_cast<uint8_t>(held_[2]);
    if (third != '[' && third != 'O') {
      EmitCharacter(kEsc);
      return 1;
    }
    // The first Esc is taken now; the sequence after it is decoded as it comes.
    altPrefix_ = true;
    return 1;
  }
  if (second == '[') {
    if (held_.size() == 2 && atEnd) {
      EmitCharacter(kEsc);  // Esc, then "[" typed on its own
      return 1;
    }
    return ParseCsi(atEnd, needMore);
  }
  if (second == 'O') {
    if (held_.size() == 2 && atEnd) {
      Emit({0, kLetterScanCodes['O' - 'A'], kShiftAlt | kShiftLeft});
      return 2;
    }
    return ParseSs3(atEnd, needMore);
  }
  if (second == ']' || second == '_' || second == '^') {
    return ParseString(atEnd, needMore);  // OSC, APC, PM: terminal replies
  }
  if (IsLetter(second)) {
    uint8_t shift = second <= 'Z' ? kShiftLeft : 0;
    uint8_t letter = second <= 'Z' ? second : static_cast<uint8_t>(second - 'a' + 'A');
    Emit({0, kLetterScanCodes[static_cast<std::size_t>(letter - 'A')],
          static_cast<uint8_t>(kShiftAlt | shift)});
    return 2;
  }
  if (IsDigit(second)) {
    Emit({0, AltDigitScanCode(second), kShiftAlt});
    return 2;
  }
  // Esc before anything else (another Esc, Enter, a symbol) is the Esc key.
  EmitCharacter(kEsc);
  return 1;
}

std::size_t KeyDecoder::ParseCsi(bool atEnd, bool& needMore) {
  std::string_view held(held_);
  // Linux console function keys: ESC [ [ A .. ESC [ [ E.
  if (held.size() >= 3 && held[2] == '[') {
    if (held.size() < 4) {
      if (!atEnd) needMore = true;
      return atEnd ? held.size() : 0;
    }
    auto c = static_cast<uint8_t>(held[3]);
    if (c >= 'A' && c <= 'E')
      Emit(NamedKey(static_cast<Named>(int(Named::kF1) + (c - 'A')), altPrefix_ ? kModAlt : 0));
    return 4;
  }
  // An X10 mouse report: ESC [ M and three raw bytes.
  if (held.size() >= 3 && held[2] == 'M') {
    if (held.size() < 6) {
      if (!atEnd) needMore = true;
      return atEnd ? held.size() : 0;
    }
    return 6;
  }
  std::size_t i = 2;
  while (i < held.size() && static_cast<uint8_t>(held[i]) >= 0x30 &&
         static_cast<uint8_t>(held[i]) <= 0x3F) {
    ++i;
  }
  std::size_t paramsEnd = i;
  while (i < held.size() && static_cast<uint8_t>(held[i]) >= 0x20 &&
         static_cast<uint8_t>(held[i]) <= 0x2F) {
    ++i;
  }
  if (i >= held.size()) {
    if (!atEnd) needMore = true;
    return atEnd ? held.size() : 0;  // cut short: dropped
  }
  auto final = static_cast<uint8_t>(held[i]);
  if (final < 0x40 || final > 0x7E) return i;  // broken: drop it, decode the byte anew
  std::size_t used = i + 1;
  std::string_view params = held.substr(2, paramsEnd - 2);
  bool intermediates = paramsEnd != i;
  // Private forms ("<" mouse, "?" and ">" replies) and intermediates are
  // never keys.
  if (intermediates || (!params.empty() && (params[0] < '0' || params[0] > ';'))) return used;
  std::vector<int> numbers = Parameters(params);
  int first = numbers[0];
  int modifiers = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] - 1 : 0;
  if (altPrefix_) modifiers |= kModAlt;
  if (final == '~') {
    if (params == kPasteStart) {
      pasting_ = true;
    } else if (auto key = TildeKey(first)) {
      Emit(NamedKey(*key, modifiers));
    }
    return used;
  }
  if (final == '$' || final == '^' || final == '@') {
    // rxvt: Shift, Ctrl, Ctrl-Shift in the final byte.
    int rxvt = final == '$' ? kModShift : final == '^' ? kModCtrl : kModCtrl | kModShift;
    if (altPrefix_) rxvt |= kModAlt;
    if (auto key = TildeKey(first)) Emit(NamedKey(*key, rxvt));
    return used;
  }
  if (final >= 'a' && final <= 'd') {
    // rxvt: Shift with an arrow.
    Emit(NamedKey(*LetterKey(static_cast<uint8_t>(final - 'a' + 'A')),
                  kModShift | (modifiers & kModAlt)));
    return used;
  }
  if (auto key = LetterKey(final)) {
    // A cursor position report looks like Shift-F3 and the like; only the
    // "1;m" form with a modifier, or no parameters, is a key.
    if (first > 1) return used;
    Emit(NamedKey(*key, modifiers));
  }
  return used;
}

std::size_t KeyDecoder::ParseSs3(bool atEnd, bool& needMore) {
  std::string_view held(held_);
  std::size_t i = 2;
  while (i < held.size() && held[i] >= '0' && held[i] <= '9') ++i;
  if (i >= held.size()) {
    if (!atEnd) needMore = true;
    return atEnd ? held.size() : 0;
  }
  int modifiers = i > 2 ? Parameters(held.substr(2, i - 2))[0] - 1 : 0;
  if (modifiers < 0) modifiers = 0;
  if (altPrefix_) modifiers |= kModAlt;
  auto final = static_cast<uint8_t>(held[i]);
  if (final == 'M') {
    EmitCharacter(13);  // keypad Enter
  } else if (final >= 'a' && final <= 'd') {
    // rxvt: Ctrl with an arrow.
    Emit(NamedKey(*LetterKey(static_cast<uint8_t>(final - 'a' + 'A')),
                  kModCtrl | (modifiers & kModAlt)));
  } else if (auto key = LetterKey(final); key && final != 'Z') {
    Emit(NamedKey(*key, modifiers));
  }
  return i + 1;
}

std::size_t KeyDecoder::ParseString(bool atEnd, bool& needMore) {
  // Runs to BEL or to ESC \ and means nothing to the program.
  for (std::size_t i = 2; i < held_.size(); ++i) {
    if (held_[i] == '\a') return i + 1;
    if (static_cast<uint8_t>(held_[i]) == kEsc && i + 1 < held_.size() && held_[i + 1] == '\\') {
      return i + 2;
    }
  }
  if (!atEnd) needMore = true;
  return atEnd ? held_.size() : 0;
}

std::vector<ExtendedKeyName> ExtendedKeyNames() {
  static constexpr std::array<std::string_view, 23> kNames = {
      "Up", "Down", "Left", "Right", "Home", "End", "Ins", "Del", "PgUp", "PgDn", "F1", "F2",
      "F3", "F4",   "F5",   "F6",    "F7",   "F8",  "F9",  "F10", "F11",  "F12",  "Tab"};
  std::vector<ExtendedKeyName> keys;
  auto add = [&keys](uint8_t scanCode, std::string name) {
    for (const ExtendedKeyName& key : keys)
      if (key.scanCode == scanCode) return;
    keys.push_back({scanCode, std::move(name)});
  };
  for (std::size_t i = 0; i < kNamedScanCodes.size(); ++i) {
    const ScanCodes& codes = kNamedScanCodes[i];
    std::string name(kNames[i]);
    bool tab = static_cast<Named>(i) == Named::kBackTab;  // Tab alone is a character
    add(codes.plain, tab ? "Shift-Tab" : name);
    add(codes.shift, "Shift-" + name);
    add(codes.ctrl, "Ctrl-" + name);
    add(codes.alt, "Alt-" + name);
  }
  for (std::size_t i = 0; i < kLetterScanCodes.size(); ++i)
    add(kLetterScanCodes[i], std::string("Alt-") + static_cast<char>('A' + i));
  for (char digit = '1'; digit <= '9'; ++digit)
    add(AltDigitScanCode(static_cast<uint8_t>(digit)), std::string("Alt-") + digit);
  add(AltDigitScanCode('0'), "Alt-0");
  add(0x03, "Ctrl-Space");
  return keys;
}

}  // namespace tavik
