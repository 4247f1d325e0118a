// The one reader of a hosted program's output: the state of the stream, the
// modes, and the bytes the screen model takes.
#include "platform/linux/screen_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/text_encoding.h"
#include "platform/wide_char.h"

namespace tavik {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCancel = 0x18, kSubstitute = 0x1A, kBell = 0x07;
constexpr uint8_t kShiftOut = 0x0E, kShiftIn = 0x0F;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// More parameters than any sequence has are read and dropped.
constexpr std::size_t kMostReadParameters = 256;

// How many bytes a UTF-8 character with this first byte has; 0 when no
// character begins with it.
std::size_t Utf8Length(uint8_t lead) {
  Utf8Lead found = Utf8LeadOf(lead);
  return lead < 0x80 || found.needed < 0 ? 0 : static_cast<std::size_t>(found.needed + 1);
}

// Whether `byte` may follow the bytes of `have` so far (no overlong forms,
// no surrogates, nothing past U+10FFFF).
bool Continues(const std::array<char, 4>& have, std::size_t count, uint8_t byte) {
  if ((byte & 0xC0) != 0x80) return false;
  if (count != 1) return true;
  Utf8Lead lead = Utf8LeadOf(static_cast<uint8_t>(have[0]));
  return byte >= lead.low && byte <= lead.high;
}

// Where the printable ASCII from `i` on ends: eight bytes at a time while
// none is a control, a DEL or beyond ASCII, as most output is.
std::size_t EndOfPlainText(const char* data, std::size_t i, std::size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  while (i + 8 <= size) {
    uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    uint64_t below = (word - kOnes * 0x20) & ~word & kHigh;  // a byte under 0x20
    uint64_t above = ((word + kOnes) | word) & kHigh;        // a byte over 0x7E
    if ((below | above) != 0) break;
    i += 8;
  }
  while (i < size && static_cast<uint8_t>(data[i]) >= 0x20 && static_cast<uint8_t>(data[i]) < 0x7F)
    ++i;
  return i;
}

void AppendNumber(std::string& out, int value) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

}  // namespace

void ScreenStream::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  modes_.scrollTop = modes_.scrollBottom = 0;
}

bool ScreenStream::MidSequence() const {
  return parse_ != Parse::kGround || utf8Need_ > 0 || modes_.Is(kSynchronized);
}

// Whether the character whose UTF-8 form begins `bytes` may be one that
// joins the character before it (a combining mark, a variation selector, a
// joiner): generously, whole blocks and every character beyond the first
// plane, since holding back a character too many costs nothing; it holds
// every character of the first plane that libvterm 0.1.4 joins (the Arabic
// signs U+0600-0603 among them).
static bool MayJoin(const char* bytes, std::size_t length) {
  uint32_t c = static_cast<uint8_t>(bytes[0]);
  if (length == 2) c = (c & 0x1F) << 6 | (static_cast<uint8_t>(bytes[1]) & 0x3F);
  if (length == 3) {
    c = (c & 0x0F) << 12 | (static_cast<uint8_t>(bytes[1]) & 0x3F) << 6 |
        (static_cast<uint8_t>(bytes[2]) & 0x3F);
  }
  if (length == 4) return true;
  struct Range {
    uint32_t first, last;
  };
  static constexpr Range kJoining[] = {
      {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05C7}, {0x0600, 0x0603},
      {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED}, {0x0700, 0x0FFF},
      {0x1000, 0x11FF}, {0x1350, 0x137F}, {0x1700, 0x18FF}, {0x1920, 0x1DFF}, {0x200B, 0x200F},
      {0x202A, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x2CEF, 0x2CF1}, {0x2D7F, 0x2DFF},
      {0x302A, 0x302F}, {0x3099, 0x309A}, {0xA000, 0xABFF}, {0xD7B0, 0xD7FF}, {0xFB1E, 0xFB1E},
      {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
  };
  for (const Range& range : kJoining) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

void ScreenStream::Read(std::string_view bytes, ModelInput& input) {
  if (!held_.empty()) {
    std::size_t start = input.bytes.size();
    input.bytes += held_;
    held_.clear();
    if (textTail_ != std::string::npos) textTail_ += start;
  }
  ReadBytes(bytes, input);
  if (textTail_ != std::string::npos && textTail_ < input.bytes.size() &&
      (input.marks.empty() || input.marks.back().at <= textTail_)) {
    held_.assign(input.bytes, textTail_, std::string::npos);
    input.bytes.resize(textTail_);
    while (!input.runs.empty() && input.runs.back().at + input.runs.back().length > textTail_) {
      TextRun& run = input.runs.back();
      if (run.at >= textTail_) {
        input.runs.pop_back();
      } else {
        run.length = textTail_ - run.at;
      }
    }
    textTail_ = 0;
  } else {
    textTail_ = std::string::npos;
  }
}

void ScreenStream::Flush(ModelInput& input) {
  input.bytes += held_;
  held_.clear();
  textTail_ = std::string::npos;
}

void ScreenStream::ReadBytes(std::string_view bytes, ModelInput& input) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (parse_ == Parse::kGround) {
      Ground(data, size, i, input);
      continue;
    }
    uint8_t byte = static_cast<uint8_t>(data[i]);
    bool taken = true;
    switch (parse_) {
      case Parse::kEscape:
        taken = Escape(byte, input);
        break;
      case Parse::kCsi:
        taken = CsiByte(byte, input);
        break;
      case Parse::kString:
        String(byte);
        break;
      case Parse::kGround:
        break;
    }
    if (taken) ++i;
  }
}

// Plain text, controls and UTF-8 characters, up to the next escape.
void ScreenStream::Ground(const char* data, std::size_t size, std::size_t& i, ModelInput& input) {
  while (i < size) {
    uint8_t byte = static_cast<uint8_t>(data[i]);
    if (utf8Need_ > 0) {
      if (Continues(utf8_, utf8Have_, byte)) {
        utf8_[utf8Have_++] = static_cast<char>(byte);
        ++i;
        if (utf8Have_ == utf8Need_) {
          utf8Need_ = 0;
          // The C1 controls (U+0080-U+009F) are no characters a terminal
          // shows, and libvterm goes wrong on them: the model is not given them.
          bool control = utf8Have_ == 2 && static_cast<uint8_t>(utf8_[0]) == 0xC2 &&
                         static_cast<uint8_t>(utf8_[1]) < 0xA0;
          if (control) {
            last_.Forget();
          } else {
            Character(utf8_.data(), utf8Have_, input);
          }
        }
        continue;
      }
      // A character broken off: the byte begins whatever comes next.
      utf8Need_ = 0;
      BrokenCharacter(input);
    }
    if (byte >= 0x20 && byte < 0x7F && Translating()) {
      std::string_view glyph = Translated(byte);
      if (glyph.empty()) glyph = std::string_view(data + i, 1);
      Character(glyph.data(), glyph.size(), input);
      ++i;
      continue;
    }
    if (byte >= 0x20 && byte < 0x7F) {
      std::size_t start = i;
      i = EndOfPlainText(data, i, size);
      if (i - start > 1 && !modes_.Is(kInsertMode))
        input.runs.push_back({input.bytes.size(), i - start, modes_.Is(kAutoWrap)});
      input.bytes.append(data + start, i - start);
      textTail_ = input.bytes.size() - 1;
      last_.Wrote(std::string_view(data + i - 1, 1));
      lastWraps_ = modes_.Is(kAutoWrap);
      cursorStill_ = true;
      continue;
    }
    ++i;
    if (byte == kEsc) {
      parse_ = Parse::kEscape;
      escape_.assign(1, static_cast<char>(kEsc));
      return;
    }
    if (byte < 0x20 || byte == 0x7F) {
      Control(byte, input);
      continue;
    }
    std::size_t length = Utf8Length(byte);
    if (length == 0) {
      BrokenCharacter(input);
      continue;
    }
    utf8_[0] = static_cast<char>(byte);
    utf8Have_ = 1;
    utf8Need_ = length;
  }
}

void ScreenStream::Character(const char* bytes, std::size_t length, ModelInput& input) {
  if (textTail_ == std::string::npos || !MayJoin(bytes, length)) textTail_ = input.bytes.size();
  input.bytes.append(bytes, length);
  // A combining mark leaves its base character the one a repeat writes.
  std::string_view character(bytes, length);
  if (ColumnsOf(FirstCodePoint(character)) != 0) last_.Wrote(character);
  lastWraps_ = modes_.Is(kAutoWrap);
  cursorStill_ = true;
}

void ScreenStream::Control(uint8_t byte, ModelInput& input) {
  last_.Forget();
  if (byte == kShiftOut) modes_.sets.shiftedOut = true;
  if (byte == kShiftIn) modes_.sets.shiftedOut = false;
  // The character sets are applied here: the model is given characters.
  if (byte == kShiftOut || byte == kShiftIn) return;
  if (byte == '\t' && WrapMayPend()) {
    input.marks.push_back({input.bytes.size(), pen_, StreamMark::kTabAtWrap});
  } else if (byte != kBell && byte != 0 && byte != 0x7F) {
    cursorStill_ = false;
  }
  input.bytes += static_cast<char>(byte);
  textTail_ = std::string::npos;
}

// What a byte from the blank on is in the character set in use: the DEC
// line-drawing set (0) and the British one (A) have characters of their own.
bool ScreenStream::Translating() const {
  char set = modes_.sets.designated[modes_.sets.shiftedOut ? 1 : 0];
  return set == '0' || set == 'A';
}

std::string_view ScreenStream::Translated(uint8_t byte) const {
  static constexpr std::string_view kLineDrawing[32] = {
      "\u00A0", "\u25C6", "\u2592", "\u2409", "\u240C", "\u240D", "\u240A", "\u00B0",
      "\u00B1", "\u2424", "\u240B", "\u2518", "\u2510", "\u250C", "\u2514", "\u253C",
      "\u23BA", "\u23BB", "\u2500", "\u23BC", "\u23BD", "\u251C", "\u2524", "\u2534",
      "\u252C", "\u2502", "\u2264", "\u2265", "\u03C0", "\u2260", "\u00A3", "\u00B7"};
  char set = modes_.sets.designated[modes_.sets.shiftedOut ? 1 : 0];
  if (set == '0' && byte >= 0x5F && byte <= 0x7E) return kLineDrawing[byte - 0x5F];
  if (set == 'A' && byte == '#') return "\u00A3";
  return {};
}

void ScreenStream::BrokenCharacter(ModelInput& input) {
  Character(kReplacement.data(), kReplacement.size(), input);
}

// What every sequence does with these bytes: another Esc begins a new one,
// CAN and SUB cancel it, a control inside it still acts, and a byte above
// 0x7F ends it (to be read again as text). False for the sequence's own bytes.
bool ScreenStream::InSequence(uint8_t byte, ModelInput& input, bool& taken) {
  taken = true;
  if (byte == kEsc) {
    parse_ = Parse::kEscape;
    escape_.assign(1, static_cast<char>(kEsc));
  } else if (byte == kCancel || byte == kSubstitute) {
    parse_ = Parse::kGround;
    last_.Forget();
  } else if (byte < 0x20) {
    Control(byte, input);
  } else if (byte >= 0x80) {
    parse_ = Parse::kGround;
    taken = false;
  } else {
    return false;
  }
  return true;
}

bool ScreenStream::Escape(uint8_t byte, ModelInput& input) {
  if (bool taken; InSequence(byte, input, taken)) return taken;
  if (byte == 0x7F) return true;
  if (escape_.size() == 1) {
    if (byte == '[') {
      parse_ = Parse::kCsi;
      leader_.clear();
      intermediates_.clear();
      parameters_.clear();
      csiBroken_ = false;
      return true;
    }
    if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
      parse_ = Parse::kString;
      last_.Forget();
      stringEscape_ = false;
      return true;
    }
  }
  if (byte < 0x30) {
    if (escape_.size() < 4) escape_ += static_cast<char>(byte);
    return true;
  }
  escape_ += static_cast<char>(byte);
  parse_ = Parse::kGround;
  last_.Forget();
  bool designation = escape_.size() == 3 && escape_[1] >= '(' && escape_[1] <= '/';
  if (!designation && byte != '=' && byte != '>' && byte != '7') cursorStill_ = false;
  if (escape_.size() == 2) {
    switch (byte) {
      case '7':
        SaveCursor();
        break;
      case '8':
        EmitEscape(input);
        RestoreCursor(input);
        return true;
      case '=':
        modes_.on[kKeypad] = true;
        break;
      case '>':
        modes_.on[kKeypad] = false;
        break;
      case 'c':
        modes_ = TerminalModes{};
        savedSets_ = {};
        savedOrigin_ = false;
        savedPen_ = {};
        last_.Forget();
        EmitEscape(input);
        SetPen({}, input);
        return true;
      default:
        break;
    }
  } else if (designation) {
    // Only the sets a terminal is known to have are kept (and sent again
    // after a pop-up): ASCII, the line-drawing set, the British one; any
    // other is taken as ASCII, since libvterm, for one, crashes on it.
    if (escape_[1] <= '+') {
      char set = byte == '0' || byte == 'A' ? static_cast<char>(byte) : 'B';
      modes_.sets.designated[static_cast<std::size_t>(escape_[1] - '(')] = set;
    }
    return true;
  }
  // Only the escapes that change the screen go on; libvterm reads some
  // others otherwise than a terminal does (ESC $ [ as the start of a CSI).
  static constexpr std::string_view kScreenEscapes = "78cDEHM";
  bool known = (escape_.size() == 2 &&
                kScreenEscapes.find(static_cast<char>(byte)) != std::string_view::npos) ||
               escape_ == "\x1b#8";
  if (known) EmitEscape(input);
  return true;
}

void ScreenStream::EmitEscape(ModelInput& input) {
  textTail_ = std::string::npos;
  input.bytes += escape_;
}

// Strings (OSC, DCS, APC, PM, SOS) end at BEL or ST; another escape ends
// them too. The model is given none of them.
void ScreenStream::String(uint8_t byte) {
  if (stringEscape_) {
    stringEscape_ = false;
    if (byte == '\\') {
      parse_ = Parse::kGround;
      return;
    }
    parse_ = Parse::kEscape;
    escape_.assign(1, static_cast<char>(kEsc));
    return;
  }
  if (byte == kBell || byte == kCancel || byte == kSubstitute) parse_ = Parse::kGround;
  if (byte == kEsc) stringEscape_ = true;
}

bool ScreenStream::CsiByte(uint8_t byte, ModelInput& input) {
  if (bool taken; InSequence(byte, input, taken)) return taken;
  if (byte >= 0x40 && byte <= 0x7E) {
    parse_ = Parse::kGround;
    EndCsi(byte, input);
    last_.Forget();  // a repeat too: another one right after it writes nothing
    return true;
  }
  if (byte >= 0x20 && byte <= 0x2F) {
    if (intermediates_.size() < 4) intermediates_ += static_cast<char>(byte);
    return true;
  }
  if (byte == 0x7F) return true;
  // Parameters, after which no intermediate may come.
  if (!intermediates_.empty()) csiBroken_ = true;
  if (byte >= '<' && byte <= '?') {
    if (parameters_.empty() && leader_.size() < 2) {
      leader_ += static_cast<char>(byte);
    } else {
      csiBroken_ = true;
    }
    return true;
  }
  if (parameters_.empty()) parameters_.push_back({-1, false});
  if (byte == ';' || byte == ':') {
    if (parameters_.size() < kMostReadParameters) parameters_.push_back({-1, byte == ':'});
    return true;
  }
  Parameter& last = parameters_.back();
  last.value = std::min(std::max(last.value, 0) * 10 + (byte - '0'), kLargestParameter);
  return true;
}

void ScreenStream::EmitCsi(std::string_view leader, const Parameter* first, std::size_t count,
                           std::string_view intermediates, uint8_t final, std::string& out) {
  textTail_ = std::string::npos;
  out += "\x1b[";
  out += leader;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += first[i].subsequent ? ':' : ';';
    if (first[i].value >= 0) AppendNumber(out, first[i].value);
  }
  out += intermediates;
  out += static_cast<char>(final);
}

void ScreenStream::EndCsi(uint8_t final, ModelInput& input) {
  if (csiBroken_) return;  // no terminal acts on it
  bool plain = leader_.empty() && intermediates_.empty();
  if (plain && final == 'm') return Sgr(input);
  if (final != 'h' && final != 'l') cursorStill_ = false;
  if ((final == 'h' || final == 'l') && intermediates_.empty() &&
      (leader_.empty() || leader_ == "?")) {
    return Modes(final == 'h', input);
  }
  if (plain && final == 'b') return Repeat(input);
  auto parameter = [this](std::size_t i, int otherwise) {
    return i < parameters_.size() && parameters_[i].value > 0 ? parameters_[i].value : otherwise;
  };
  if (plain && final == 'r') {
    int top = parameter(0, 1);
    int bottom = parameter(1, 0);
    if (bottom == 0 || bottom > rows_) bottom = rows_;
    if (top < bottom) {
      bool whole = top == 1 && bottom == rows_;
      modes_.scrollTop = whole ? 0 : top;
      modes_.scrollBottom = whole ? 0 : bottom;
    }
  } else if (leader_.empty() && intermediates_ == " " && final == 'q') {
    modes_.cursorShape = parameters_.empty() ? 0 : std::max(parameters_[0].value, 0);
  } else if (leader_.empty() && intermediates_ == "!" && final == 'p') {
    EmitCsi(leader_, nullptr, 0, intermediates_, final, input.bytes);
    return SoftReset(input);
  } else if (plain && final == 's') {
    SaveCursor();
  } else if (plain && final == 'u') {
    EmitCsi(leader_, parameters_.data(), 0, intermediates_, final, input.bytes);
    return RestoreCursor(input);
  }
  std::size_t count = std::min(parameters_.size(), std::size_t{kMostModelParameters});
  bool vertical = plain && (final == 'A' || final == 'B' || final == 'E' || final == 'F');
  if (vertical && modes_.scrollTop != 0) {
    int rows = std::max(parameter(0, 1), 1) * (final == 'A' || final == 'F' ? -1 : 1);
    StreamMark begins{input.bytes.size(),
                      pen_,
                      StreamMark::kMoveBegins,
                      modes_.Is(kOriginMode),
                      modes_.scrollTop,
                      modes_.scrollBottom,
                      rows};
    input.marks.push_back(begins);
    EmitCsi(leader_, parameters_.data(), count, intermediates_, final, input.bytes);
    begins.at = input.bytes.size();
    begins.kind = StreamMark::kMoveEnds;
    input.marks.push_back(begins);
    return;
  }
  EmitCsi(leader_, parameters_.data(), count, intermediates_, final, input.bytes);
}

// An SGR: the pen's extras read off it, the rest handed on in sequences of
// at most 16 parameters, split between whole attributes (a colour with its
// arguments stays together).
void ScreenStream::Sgr(ModelInput& input) {
  if (parameters_.empty()) parameters_.push_back({-1, false});
  PenExtras pen = pen_;
  std::vector<Parameter> kept;
  std::size_t chunkStart = 0;
  auto flush = [&] {
    if (kept.size() > chunkStart) {
      EmitCsi("", kept.data() + chunkStart, kept.size() - chunkStart, "", 'm', input.bytes);
    }
    chunkStart = kept.size();
  };
  std::size_t i = 0;
  while (i < parameters_.size()) {
    std::size_t end = i + 1;
    while (end < parameters_.size() && parameters_[end].subsequent) ++end;
    int code = std::max(parameters_[i].value, 0);
    bool colour = code == 38 || code == 48 || code == 58;
    if (colour && end == i + 1 && end < parameters_.size()) {
      // The arguments as parameters of their own: 5;N or 2;R;G;B.
      int kind = parameters_[end].value;
      std::size_t arguments = kind == 5 ? 2 : kind == 2 ? 4 : 0;
      end = std::min(parameters_.size(), end + arguments);
    }
    auto argument = [&](std::size_t n) {
      return i + n < end ? std::clamp(parameters_[i + n].value, 0, 255) : 0;
    };
    if (code == 0) pen = {};
    if (code == 2) pen.dim = true;
    if (code == 22) pen.dim = false;
    if (code == 59) pen.underline = {};
    if (code == 58) {
      int kind = argument(1);
      // The colon form may carry a colour space before the three values.
      std::size_t rgb = parameters_[i + 1 < end ? i + 1 : i].subsequent && end - i >= 6 ? 3 : 2;
      if (kind == 5) {
        pen.underline = {UnderlineColour::kIndexed, static_cast<uint8_t>(argument(2)), 0, 0, 0};
      } else if (kind == 2) {
        pen.underline = {UnderlineColour::kRgb, 0, static_cast<uint8_t>(argument(rgb)),
                         static_cast<uint8_t>(argument(rgb + 1)),
                         static_cast<uint8_t>(argument(rgb + 2))};
      }
    }
    if (code != 58 && code != 59) {
      std::size_t length = std::min(end - i, std::size_t{kMostModelParameters});
      if (kept.size() - chunkStart + length > kMostModelParameters) flush();
      kept.insert(kept.end(), parameters_.begin() + static_cast<std::ptrdiff_t>(i),
                  parameters_.begin() + static_cast<std::ptrdiff_t>(i + length));
      kept[chunkStart].subsequent = false;
    }
    i = end;
  }
  flush();
  SetPen(pen, input);
}

void ScreenStream::SetPen(const PenExtras& pen, ModelInput& input) {
  if (pen == pen_) return;
  pen_ = pen;
  input.marks.push_back({input.bytes.size(), pen_});
}

// CSI h and l, private or not, one mode for each parameter. A column switch clears the screen,
// resets the scroll region and homes the cursor, as a terminal that switches does.
void ScreenStream::Modes(bool set, ModelInput& input) {
  bool isPrivate = leader_ == "?";
  bool columns = false;
  for (const Parameter& parameter : parameters_) {
    if (parameter.subsequent) continue;
    int mode = parameter.value;
    if (isPrivate && (mode == 1048 || mode == 1049)) {
      if (set) {
        SaveCursor();
      } else {
        RestoreCursor(input);
      }
    }
    if (isPrivate && mode == 3) columns = true;
    // Modes that home the cursor or change the screen.
    if (isPrivate && (mode == 3 || mode == 6 || mode == 47 || mode == 1047 || mode == 1049))
      cursorStill_ = false;
    modes_.Set(mode, isPrivate, set);
  }
  // Each mode given goes on in a sequence of its own: libvterm sets only
  // the first of a list ("ESC [ ? 25 ; 7 l"), where a terminal sets them all.
  for (const Parameter& parameter : parameters_) {
    if (parameter.subsequent || parameter.value < 0) continue;
    Parameter mode{parameter.value, false};
    EmitCsi(leader_, &mode, 1, "", set ? 'h' : 'l', input.bytes);
  }
  if (columns) {
    modes_.scrollTop = modes_.scrollBottom = 0;
    input.bytes += "\x1b[r\x1b[H\x1b[2J";
  }
  // Leaving the alternate screen restores the cursor saved with it.
  if (isPrivate && !set) {
    for (const Parameter& parameter : parameters_) {
      if (!parameter.subsequent && (parameter.value == 1048 || parameter.value == 1049)) {
        CursorRestored(input);
        break;
      }
    }
  }
}

// REP: the character written just before it, written again as many times
// as a terminal writes it.
void ScreenStream::Repeat(ModelInput& input) {
  std::array<char, RepeatedCharacter::kMostBytes> character{};
  std::string_view bytes = last_.Bytes();
  std::copy(bytes.begin(), bytes.end(), character.begin());
  int times = last_.Times(parameters_.empty() ? 1 : parameters_[0].value, rows_, columns_);
  for (int n = 0; n < times; ++n) Character(character.data(), bytes.size(), input);
}

void ScreenStream::SoftReset(ModelInput& input) {
  for (ModeIndex mode : {kCursorKeys, kKeypad, kOriginMode, kInsertMode}) modes_.on[mode] = false;
  modes_.on[kAutoWrap] = modes_.on[kCursorVisible] = true;
  modes_.scrollTop = modes_.scrollBottom = 0;
  modes_.sets = {};
  SetPen({}, input);
}

void ScreenStream::SaveCursor() {
  savedSets_ = modes_.sets;
  savedOrigin_ = modes_.Is(kOriginMode);
  savedPen_ = pen_;
}

// A terminal restores origin mode with the cursor; libvterm does not, so the
// model is told it, and the cursor restored again after it (setting the
// mode moves the cursor home).
void ScreenStream::RestoreCursor(ModelInput& input) {
  modes_.sets = savedSets_;
  modes_.on[kOriginMode] = savedOrigin_;
  textTail_ = std::string::npos;
  input.bytes += savedOrigin_ ? "\x1b[?6h\x1b"
                                "8"
                              : "\x1b[?6l\x1b"
                                "8";
  CursorRestored(input);
  SetPen(savedPen_, input);
}

void ScreenStream::CursorRestored(ModelInput& input) {
  input.marks.push_back({input.bytes.size(), pen_, StreamMark::kCursorRestored,
                         modes_.Is(kOriginMode), modes_.scrollTop, modes_.scrollBottom});
}

int MostParametersOf(std::string_view bytes) {
  int most = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    int parameters = 1;
    for (std::size_t i = at + 2; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c >= 0x40 && c <= 0x7E) break;
      if (c == ';' || c == ':') ++parameters;
    }
    most = std::max(most, parameters);
  }
  return most;
}

}  // namespace tavik
