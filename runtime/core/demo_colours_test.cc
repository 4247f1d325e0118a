// The demo menus' colours read well: every pair of colours they put on the
// screen (the menu, the prompt line, a shown file, a typed answer) has a
// contrast ratio of at least 4.5:1 on the common terminal palettes.
#include <array>
#include <cmath>

#include "runtime/core/disk_steps.h"
#include "runtime/core/menu_loader.h"
#include "runtime/core/runtime_fixture.h"
#include "runtime/core/startup.h"

namespace tavik::runtime {
namespace {

// The sixteen colours in the PC's order (black, blue, green, cyan, red,
// magenta, brown, light grey, then the bright ones), as 0xRRGGBB.
struct Palette {
  const char* name;
  std::array<uint32_t, 16> rgb;
};

constexpr Palette kPalettes[] = {
    {"VGA and the Linux console",
     {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA, 0x555555,
      0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF}},
    {"xterm",
     {0x000000, 0x0000EE, 0x00CD00, 0x00CDCD, 0xCD0000, 0xCD00CD, 0xCDCD00, 0xE5E5E5, 0x7F7F7F,
      0x5C5CFF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF}},
    {"Tango (GNOME Terminal, VTE)",
     {0x2E3436, 0x3465A4, 0x4E9A06, 0x06989A, 0xCC0000, 0x75507B, 0xC4A000, 0xD3D7CF, 0x555753,
      0x729FCF, 0x8AE234, 0x34E2E2, 0xEF2929, 0xAD7FA8, 0xFCE94F, 0xEEEEEC}},
    {"Campbell (Windows Terminal)",
     {0x0C0C0C, 0x0037DA, 0x13A10E, 0x3A96DD, 0xC50F1F, 0x881798, 0xC19C00, 0xCCCCCC, 0x767676,
      0x3B78FF, 0x16C60C, 0x61D6D6, 0xE74856, 0xB4009E, 0xF9F1A5, 0xF2F2F2}},
};

double Luminance(uint32_t rgb) {
  auto channel = [](uint32_t value) {
    double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 255) + 0.7152 * channel((rgb >> 8) & 255) +
         0.0722 * channel(rgb & 255);
}

// The contrast of a PC attribute's two colours; the top bit is a bright background.
double Contrast(uint8_t attribute, const Palette& palette) {
  double a = Luminance(palette.rgb[attribute & 15]);
  double b = Luminance(palette.rgb[((attribute >> 4) & 7) | ((attribute & 0x80) ? 8 : 0)]);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class DemoColoursTest : public RuntimeFixture {
 protected:
  DemoColoursTest() { WriteDemoFiles(); }

  // Reads a further menu file as the menus do when they show it.
  void Load(std::string_view name) {
    ASSERT_TRUE(OpenTextFile(state, platform, name)) << name;
    for (int line = 0; line < 24 && !state.textFile.reader.AtEnd(); ++line)
      state.textFile.reader.SkipLine();
    LoadMenuItems(state, platform, state.textFile.reader);
    CloseTextFile(state, platform);
  }

  // Every pair of colours the menus show with the settings read so far.
  void ExpectReadable(std::string_view menu) {
    uint8_t fg = state.foreground, bg = state.background;
    struct Use {
      const char* what;
      uint8_t attribute;
    } uses[] = {
        {"the menu screen", pc.memory.AttributeAt(1, 1)},
        {"the prompt line", state.promptAttribute},
        {"a shown file", static_cast<uint8_t>((bg * 16 + fg) & 255)},
        {"a typed answer, a found word", static_cast<uint8_t>(((fg & 7) << 4) | (bg & 15))},
        {"text at the cursor", static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15))},
    };
    for (const Palette& palette : kPalettes)
      for (const Use& use : uses)
        EXPECT_GE(Contrast(use.attribute, palette), 4.5)
            << menu << ": " << use.what << " (attribute 0x" << std::hex << int(use.attribute)
            << ") on " << palette.name;
  }
};

TEST_F(DemoColoursTest, MenuModeAndItsSubMenus) {
  InitMenuSystem(state, platform);
  Load("MENU.MNU");
  ExpectReadable("MENU.MNU");
  for (const char* menu : {"TOOLS.MNU", "PRIVATE.MNU", "OUTPUT.I-O"}) {
    Load(menu);
    ExpectReadable(menu);
  }
}

TEST_F(DemoColoursTest, HelpMode) {
  state.currentMenu = state.topMenu = "HELP.MNU";
  InitMenuSystem(state, platform);
  Load("HELP.MNU");
  ExpectReadable("HELP.MNU");
}

TEST(Contrast, TheDefaultColoursAreWhyTheDemoSetsItsOwn) {
  // Cyan on dark grey, the colours of a menu file without colour settings.
  EXPECT_LT(Contrast(0x83, kPalettes[0]), 3.0);
  EXPECT_NEAR(Contrast(0x0F, kPalettes[0]), 21.0, 0.01);
}

}  // namespace
}  // namespace tavik::runtime
