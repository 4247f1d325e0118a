// What each code page 437 byte is sent to the terminal as under a locale
// that is not UTF-8: the glyph in the locale's character set where it has
// it, else the nearest ASCII character, always one column wide.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tavik {

using GlyphTable = std::array<std::string, 256>;

// The table for the locale's character set (the codeset of LC_CTYPE from the
// environment); null when that is UTF-8, whose glyphs are sent as they are.
std::shared_ptr<const GlyphTable> GlyphTableOfLocale();
// The table of what the terminal is sent: the character set the setting
// TAVIK_CHARSET names (ASCII for a serial line or a terminal without line
// drawing: frames become + - | =), else the locale's.
std::shared_ptr<const GlyphTable> GlyphTableOfTerminal();
// The table for the named character set ("ISO-8859-1", "ANSI_X3.4-1968").
std::shared_ptr<const GlyphTable> GlyphTableOf(const std::string& charset);

// A character from a UTF-8 file (its UTF-8) as a single byte of the
// locale's character set, or empty where the set lacks it; null when the
// locale is UTF-8.
using WideInLocale = std::function<std::string(std::string_view)>;
WideInLocale WideInLocaleOfLocale();
// The same for the character set the terminal is sent (as GlyphTableOfTerminal).
WideInLocale WideInLocaleOfTerminal();
WideInLocale WideInLocaleOf(const std::string& charset);

// What each byte typed under the locale's character set is in UTF-8, for the
// key decoder; null when the locale is UTF-8 or its character set is not one
// of single bytes.
std::shared_ptr<const GlyphTable> TypedTableOfLocale();
std::shared_ptr<const GlyphTable> TypedTableOf(const std::string& charset);

}  // namespace tavik
