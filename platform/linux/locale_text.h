// Text between the PC's code page 437 and the locale's character set: names
// on the Linux file system, and text handed to the print command. Under a
// UTF-8 locale (or none) that is UTF-8; under another, its own bytes.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/glyph_table.h"

namespace tavik {

class LocaleText {
 public:
  // `glyphs` as GlyphTableOfLocale gives them; null for UTF-8.
  explicit LocaleText(std::shared_ptr<const GlyphTable> glyphs = nullptr);
  static LocaleText OfEnvironment() { return LocaleText(GlyphTableOfLocale()); }

  // Code page 437 text in the locale's character set: bytes below 0x80 stay
  // themselves (control codes too); the others become their glyphs, or the
  // nearest ASCII character where the character set has none.
  std::string FromCp437(std::string_view text) const;
  // Text of the locale (a name read from the file system, a word of the
  // command line) as code page 437: nullopt unless each of its characters
  // has a glyph there, so that the name can be found again by it.
  std::optional<std::string> ToCp437(std::string_view text) const;

 private:
  std::shared_ptr<const GlyphTable> glyphs_;
  std::array<uint8_t, 256> fromLocale_{};  // 0: the byte has no glyph of its own
};

}  // namespace tavik
