// Under UTF-8 the conversion is the code page's own table; under another
// character set, the glyph table that the terminal uses, read both ways.
#include "platform/linux/locale_text.h"

#include "platform/text_encoding.h"

namespace tavik {

LocaleText::LocaleText(std::shared_ptr<const GlyphTable> glyphs) : glyphs_(std::move(glyphs)) {
  if (!glyphs_) return;
  for (int byte = 0xFF; byte >= 0x80; --byte) {
    const std::string& shown = (*glyphs_)[static_cast<std::size_t>(byte)];
    // Only a glyph the character set has exactly names the byte: the nearest
    // ASCII stand-ins are below 0x80.
    if (shown.size() == 1 && static_cast<uint8_t>(shown[0]) >= 0x80)
      fromLocale_[static_cast<uint8_t>(shown[0])] = static_cast<uint8_t>(byte);
  }
}

std::string LocaleText::FromCp437(std::string_view text) const {
  if (!glyphs_) return Utf8FromCp437(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    out += byte < 0x80 ? std::string(1, c) : (*glyphs_)[byte];
  }
  return out;
}

std::optional<std::string> LocaleText::ToCp437(std::string_view text) const {
  // A name in UTF-8 is read as UTF-8 under any locale: most files are.
  if (DetectEncoding(text) != TextEncoding::kCp437) {
    std::string pc = Cp437FromUtf8(text);
    if (Utf8FromCp437(pc) != text) return std::nullopt;
    return pc;
  }
  std::string out(text);
  for (char& c : out) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) continue;
    if (!glyphs_ || fromLocale_[byte] == 0) return std::nullopt;
    c = static_cast<char>(fromLocale_[byte]);
  }
  return out;
}

}  // namespace tavik
