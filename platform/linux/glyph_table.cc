// Glyph tables through iconv, with a nearest-ASCII stand-in for what the
// character set cannot show.
#include "platform/linux/glyph_table.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"

namespace tavik {
namespace {

// The nearest ASCII character of a glyph the character set lacks.
char NearestAscii(char32_t c) {
  switch (c) {
    case U'\u2500': case U'\u2550': return c == U'\u2500' ? '-' : '=';
    case U'\u2502': case U'\u2551': return '|';
    case U'\u2191': case U'\u25B2': return '^';
    case U'\u2193': case U'\u25BC': return 'v';
    case U'\u2190': case U'\u25C4': return '<';
    case U'\u2192': case U'\u25BA': return '>';
    case U'\u2022': case U'\u2219': case U'\u00B7': return '.';
    case U'\u00DF': return 's';
    case U'\u00B0': return 'o';
    case U'\u00F7': return '/';
    case U'\u2261': return '=';
    case U'\u2264': return '<';
    case U'\u2265': return '>';
    case U'\u2248': return '~';
    case U'\u00B1': return '+';
    default: break;
  }
  if (c >= U'\u2500' && c <= U'\u257F') return '+';  // corners and joints of the frames
  if ((c >= U'\u2580' && c <= U'\u259F') || c == U'\u25A0') return '#';  // blocks and shades
  return '?';
}

// `utf8` in the character set, when it becomes a single byte there.
std::string SingleByte(iconv_t converter, std::string_view utf8) {
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string in(utf8);
  char out[16];
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char* to = out;
  std::size_t toLeft = sizeof out;
  if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return {};
  if (iconv(converter, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return {};
  std::size_t length = sizeof out - toLeft;
  if (length != 1 || out[0] == '?') return {};
  return std::string(out, 1);
}

bool IsUtf8(std::string_view charset) { return charset == "UTF-8" || charset == "utf8"; }

}  // namespace

std::shared_ptr<const GlyphTable> GlyphTableOf(const std::string& charset) {
  if (IsUtf8(charset)) return nullptr;
  auto table = std::make_shared<GlyphTable>();
  iconv_t exact = iconv_open(charset.c_str(), "UTF-8");
  iconv_t approximate = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
  for (int byte = 0; byte < 256; ++byte) {
    auto i = static_cast<std::size_t>(byte);
    std::string_view glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    if (glyph.size() == 1) {
      (*table)[i] = std::string(glyph);
      continue;
    }
    std::string shown = SingleByte(exact, glyph);
    if (shown.empty()) shown = SingleByte(approximate, glyph);
    if (shown.empty()) shown = std::string(1, NearestAscii(Cp437CodePoint(static_cast<uint8_t>(byte))));
    (*table)[i] = shown;
  }
  if (exact != reinterpret_cast<iconv_t>(-1)) iconv_close(exact);
  if (approximate != reinterpret_cast<iconv_t>(-1)) iconv_close(approximate);
  return table;
}

std::shared_ptr<const GlyphTable> GlyphTableOfLocale() {
  // No locale set, or the plain C one, is a setting left out rather than a
  // character set chosen: the terminal is taken to be UTF-8, as it almost
  // always is.
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr || std::string_view(name) == "C" || std::string_view(name) == "POSIX")
    return nullptr;
  // The environment's locale, read without changing the program's own.
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return nullptr;  // an unknown locale: UTF-8 as before
  std::string charset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return GlyphTableOf(charset);
}

}  // namespace tavik
