// Seeded random keys through start-up and the menus, on small menu sets that
// hold sub-menus, help screens, a password, a device menu, timed runs, odd
// windows and odd bytes. Whatever is typed, the program must neither fail nor
// end with a run-time error, must leave its menu files as they were and the
// cursor on the screen, and the way back must end at the same top menu screen
// as without those keys; a pop-up must put the screen back exactly.
// TAVIK_RANDOM_RUNS sets the runs per menu set (3).
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/menu_loop.h"
#include "runtime/core/runtime_fixture.h"
#include "runtime/core/startup.h"

namespace tavik::runtime {
namespace {

std::string Lines(int count, const std::string& stem) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += stem + std::to_string(n) + "\r\n";
  return text;
}

std::string Screen(int rows) { return Lines(rows, "screen row "); }

// The text with every CR LF made the given line end.
std::string LineEnds(std::string text, const std::string& end) {
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += end.size())
    text.replace(at, 2, end);
  return text;
}

// The menu sets. Each writes its files into the test drive; the top menu is
// MENU.MNU.
struct MenuSet {
  std::string name;
  std::function<void(TestPlatform&)> write;
  // The way back must end at the same top menu screen as without the random
  // keys.
  bool sameScreenAfter = true;
};

void WriteHelpScreens(TestPlatform& pc) {
  pc.WriteFile("TEN.HLP", Lines(10, "ten "));
  pc.WriteFile("HUNDRED.HLP", Lines(100, "hundred "));
  pc.WriteFile("LONG.HLP", Lines(5000, "long "));
  pc.WriteFile("WIDE.HLP", std::string(300, 'w') + "\r\n" + std::string(300, 'v') + "\r\n");
  pc.WriteFile("EMPTY.HLP", "");
  pc.WriteFile("PRINTING.HLP", Lines(30, "printing "));
  std::string binary;
  std::mt19937 bytes(7);
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>(bytes() & 0xFF);
  pc.WriteFile("BINARY.HLP", binary);
  pc.MakeDirectory("FOLDER.HLP");
  pc.MakeDirectory("FOLDER.MNU");
}

constexpr std::string_view kItems =
    "T=TEN.HLP\r\nH=HUNDRED.HLP\r\nL=LONG.HLP\r\nW=WIDE.HLP\r\nE=EMPTY.HLP\r\n"
    "B=BINARY.HLP\r\nF=FOLDER.HLP\r\nG=FOLDER.MNU\r\nM=MISSING.MNU\r\nN=NOFILE.HLP\r\n"
    "S=SUB.MNU\r\nP=PRIVATE.MNU\r\nD=DEVICE.I-O\r\nR>run.bat ?\r\nX>tool.exe\r\n"
    "V>..\\..\\bin\\prog ?\r\nK=..\\..\\TEN.HLP\r\nZ=TEN.HLP (50)\r\n"
    "@1400 >timed.bat\r\n@1350\r\n==HELP\r\n";

std::vector<MenuSet> MenuSets() {
  std::vector<MenuSet> sets;
  sets.push_back(
      {"tour", [](TestPlatform& pc) {
         WriteHelpScreens(pc);
         pc.WriteFile("MENU.MNU", Screen(24) + std::string(kItems));
         pc.WriteFile("SUB.MNU", Screen(24) + "S=SUB.MNU\r\nT=TEN.HLP\r\nU=UP.MNU\r\n");
         pc.WriteFile("UP.MNU", Screen(3) + "#=TEN.HLP\r\n");
         pc.WriteFile("PRIVATE.MNU",
                      Screen(24) + "#x (20)\r\n#y\r\nZ=TEN.HLP (30)\r\nQ>quick.exe (10)\r\n");
         pc.WriteFile("DEVICE.I-O", Screen(24) +
                                        "A=hello<world~>OUT.TXT\r\nB=x>NUL\r\nC=>\r\n"
                                        "E=abc>..\\..\\ESCAPED.TXT\r\nF=x>FOLDER.HLP\r\n");
       }});
  // Windows out of range or inverted, colours above 15.
  // Whether the way back ends at the same screen: not where the menu window
  // applies but its text area does not, which leaves the text area where the
  // window was before and the screen in the order the keys drew it, nor for an
  // inverted window, whose prompts are not padded and run on from its left edge.
  const std::pair<const char*, bool> windows[] = {
      {"LEFT=0", true},
      {"RIGHT=120", true},
      {"TOP=30", false},
      {"BOTTOM=1", false},
      {"LEFT=60\r\nRIGHT=20", false},
      {"TOP=20\r\nBOTTOM=5", false},
      {"TOP=25\r\nBOTTOM=25", false},
      {"LEFT=80\r\nRIGHT=80", true},
      {"LEFT=79\r\nRIGHT=80\r\nTOP=24", true},
      {"TOP=0\r\nBOTTOM=0\r\nLEFT=0\r\nRIGHT=0", false},
      {"BOTTOM=$FF\r\nRIGHT=$FF", false},
      {"LEFT=30\r\nRIGHT=50\r\nTOP=5\r\nBOTTOM=12", true},
      {"FOREGROUND=99\r\nBACKGROUND=77", true},
      {"FOREGROUND=$FF\r\nBACKGROUND=-1", true}};
  for (const auto& [window, sameScreen] : windows) {
    std::string settings = window;
    sets.push_back({settings,
                    [settings](TestPlatform& pc) {
                      WriteHelpScreens(pc);
                      std::string items = settings + "\r\n" + std::string(kItems);
                      pc.WriteFile("MENU.MNU", Screen(24) + items);
                      pc.WriteFile("SUB.MNU", Screen(24) + "T=TEN.HLP\r\n" + settings + "\r\n");
                      pc.WriteFile("PRIVATE.MNU", Screen(24) + "#x\r\nT=TEN.HLP\r\n");
                      pc.WriteFile("DEVICE.I-O", Screen(24) + "A=hi>OUT.TXT\r\n");
                    },
                    sameScreen});
  }
  // Odd bytes and odd shapes of the file itself.
  std::string control;
  for (int c = 0; c < 32; ++c)
    control += static_cast<char>(c == 13 || c == 10 || c == 26 ? 'c' : c);
  std::string high;
  for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
  std::string longItem =
      "A=" + std::string(40, 'Y') + ".HLP\r\nB=" + std::string(28, 'Z') + ".MNU\r\n";
  const std::vector<std::pair<std::string, std::string>> shapes = {
      {"control bytes", Screen(24) + control + "\r\n=" + control + "\r\n" + control.substr(1) +
                            "\r\n" + std::string(kItems)},
      {"high bytes", Screen(24) + high + "\r\n\xC4=TEN.HLP\r\n\xE9>" + high.substr(0, 40) + "\r\n" +
                         "=\xE9\xE9\r\n" + std::string(kItems)},
      {"long lines", Screen(24) + std::string(200, 'L') + "\r\n" + longItem + std::string(kItems)},
      {"CR only", LineEnds(Screen(24) + std::string(kItems), "\r")},
      {"LF only", LineEnds(Screen(24) + std::string(kItems), "\n")},
      {"Ctrl-Z inside", Screen(10) + "\x1A" + Screen(14) + std::string(kItems)},
      {"empty", ""},
      {"24 lines", Screen(24)},
      {"60 item lines", Screen(24) + std::string(kItems) + Lines(60, "Q=Q") + "LEFT=40\r\n"},
      // The word at the cursor of the program underneath a pop-up is PRINTING.
      {"context help", Screen(24) + "=PRINTING\r\n=HUNDRED\r\n" + std::string(kItems)},
      {"30-character texts", Screen(24) + "A=" + std::string(26, 'A') + ".HLP\r\nB>" +
                                 std::string(29, 'b') + "?\r\nC=" + std::string(26, 'C') +
                                 // a password no phrase or random key types
                                 ".MNU\r\n#" + std::string(29, 'j') + "\r\n"},
  };
  for (const auto& [name, menu] : shapes) {
    std::string file = menu;
    sets.push_back({name, [file](TestPlatform& pc) {
                      WriteHelpScreens(pc);
                      pc.WriteFile("MENU.MNU", file);
                      pc.WriteFile("SUB.MNU", file);
                    }});
  }
  return sets;
}

// Whole answers that are worth typing at a prompt now and then.
const char* const kPhrases[] = {"..\\..\\TEN.HLP\r",
                                "..\\..\\..\\..\\etc\\hostname\r",
                                "C:\\TEN.HLP\r",
                                "\\TEN.HLP\r",
                                "\\\r",
                                "C:\r",
                                "Q:\\X\r",
                                "FOLDER.HLP\r",
                                "CON\r",
                                "NUL\r",
                                "PRN\r",
                                "x; touch PWNED\r",
                                "cd\\\r",
                                "2400\r",
                                "0000\r",
                                "9999\r",
                                "12:0P\r",
                                "1351\r",
                                "R\r",
                                "Z\r",
                                "x\r",
                                "xxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r",
                                "y\r"};

void ScriptRandomKeys(ScriptedKeyboard& keyboard, uint32_t seed, int count) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  const std::string printable = "ABCDEFGHKLMNPRSTUVWXZQabdehst0123456789 ?.\\:#@=>";
  const uint8_t scanCodes[] = {
      scan::kHome, scan::kUp,    scan::kDown,  scan::kPageUp, scan::kPageDown,
      scan::kLeft, scan::kRight, 0x4F,         0x52,          0x53,
      scan::kAltR, scan::kAltS,  scan::kAltF1, scan::kAltD,   scan::kF7,
      scan::kF10,  scan::kAltN,  0x01,         0xFF,          0x00};
  for (int i = 0; i < count; ++i) {
    int kind = pick(100);
    if (kind < 30) {
      keyboard.Key(static_cast<uint8_t>(
          printable[static_cast<std::size_t>(pick(static_cast<int>(printable.size())))]));
    } else if (kind < 40) {
      keyboard.Key(kKeyEnter);
    } else if (kind < 50) {
      keyboard.Key(kKeyEsc);
    } else if (kind < 60) {
      keyboard.Key(static_cast<uint8_t>(1 + pick(31)));
    } else if (kind < 85) {
      keyboard.Extended(scanCodes[pick(static_cast<int>(std::size(scanCodes)))]);
    } else if (kind < 88) {
      keyboard.Key(static_cast<uint8_t>(128 + pick(128)));
    } else if (kind < 93) {
      keyboard.Type(kPhrases[pick(static_cast<int>(std::size(kPhrases)))]);
    } else if (kind < 98) {
      // Every third seed also waits for hours, through the timed runs and midnight.
      keyboard.Wait(seed % 3 == 0 && pick(4) == 0 ? 1000 * (1 + pick(7200)) : 100 * pick(100));
    } else if (kind < 99) {
      keyboard.Extended(scan::kAltX);
    } else {
      keyboard.Extended(static_cast<uint8_t>(pick(256)));
    }
  }
}

std::string MenuFilesOf(TestPlatform& pc) {
  std::string all;
  for (const char* name :
       {"MENU.MNU", "SUB.MNU", "PRIVATE.MNU", "DEVICE.I-O", "UP.MNU", "TEN.HLP", "HUNDRED.HLP"})
    all += pc.ReadFile(name) + '\x01';
  return all;
}

// The rows above the prompt line, characters and colours.
std::string MenuArea(const PcMemory& memory) {
  std::string rows;
  for (int row = 1; row < kScreenRows; ++row)
    rows += ScreenRow(memory, row) + "|" + AttributeRow(memory, row) + "\n";
  // The prompt line without the date and the clock.
  return rows + ScreenRow(memory, kScreenRows).substr(0, 50) + "\n";
}

// Leaves every prompt, pause, file and sub-menu: then the top menu waits for
// a key.
void ScriptWayBack(ScriptedKeyboard& keyboard) {
  // Home in the viewer shows the first page again, so Esc follows it.
  for (int i = 0; i < 12; ++i) keyboard.Key(kKeyEsc);
  keyboard.Extended(scan::kHome).Key(kKeyEsc).Extended(scan::kHome);
}

// One run: the menu set, the random keys of the seed (none for seed 0), the
// way back to the top menu, with start-up in menu mode. Gives what went wrong
// (empty when everything held) and the menu area when the keys ran out.
std::string RunOnce(const MenuSet& set, uint32_t seed, std::string* menuArea) {
  TestPlatform pc;
  Platform& platform = pc.Services();
  RuntimeState state{platform};
  set.write(pc);
  std::string before = MenuFilesOf(pc);
  if (seed != 0) ScriptRandomKeys(pc.keyboard, seed, 250);
  ScriptWayBack(pc.keyboard);
  std::string failure;
  try {
    StartTavik(state, platform, "M");
  } catch (const ScriptedKeyboard::OutOfKeys&) {
    // Before 13:50, when the first timed run of the menus falls due, the way
    // back ends at the top menu.
    DateTime now = pc.clock.Now();
    if (now.day == 14 && now.hour * 100 + now.minute < 1350) *menuArea = MenuArea(pc.memory);
  } catch (const ProgramEnded& ended) {
    if (ended.code != 0 || !ended.report.empty())
      failure = "ended with " + std::to_string(ended.code) + " " + ended.report;
  } catch (const std::exception& e) {
    failure = std::string("failed: ") + e.what();
  }
  if (failure.empty() && MenuFilesOf(pc) != before) failure = "a menu or help file changed";
  int row = pc.memory.Bios(kBiosCursorRow), column = pc.memory.Bios(kBiosCursorColumn);
  if (failure.empty() && (row >= kScreenRows || column >= kScreenColumns))
    failure = "cursor off the screen at row " + std::to_string(row + 1) + " column " +
              std::to_string(column + 1);
  return failure;
}

// The first row where two menu areas differ, both ways; empty when they agree.
std::string FirstDifference(const std::string& shown, const std::string& expected) {
  std::size_t at = 0;
  while (at < shown.size() && at < expected.size() && shown[at] == expected[at]) ++at;
  if (at == shown.size() && at == expected.size()) return "";
  std::size_t start = shown.rfind('\n', at == 0 ? 0 : at - 1);
  start = start == std::string::npos ? 0 : start + 1;
  int row = 1 + static_cast<int>(
                    std::count(shown.begin(), shown.begin() + static_cast<long>(start), '\n'));
  return "row " + std::to_string(row) + " shows \"" +
         shown.substr(start, shown.find('\n', start) - start) + "\" instead of \"" +
         expected.substr(start, expected.find('\n', start) - start) + "\"";
}

// Help mode: pop-ups over a program's screen, one after the other, each left
// with Esc at the top menu or after a context help screen. Each must put the
// screen and the cursor back exactly as they were.
std::string RunPopUps(const MenuSet& set, uint32_t seed) {
  TestPlatform pc;
  Platform& platform = pc.Services();
  RuntimeState state{platform};
  set.write(pc);
  platform.screen.Start();
  state.currentMenu = state.topMenu = "MENU.MNU";
  try {
    InitMenuSystem(state, platform);
  } catch (const ProgramEnded& ended) {
    return "start-up ended with " + std::to_string(ended.code);
  }
  ScriptRandomKeys(pc.keyboard, seed, 250);
  for (int row = 1; row <= kScreenRows; ++row)
    platform.screen.WriteDirect(row, 1, "program row " + std::to_string(row) + " PRINTING",
                                static_cast<uint8_t>(row));
  platform.screen.GotoXY(20, 7);
  std::string before = ScreenDump(pc.memory);
  try {
    for (int popUp = 0; popUp < 1000; ++popUp) {
      RunMenus(state, platform);
      // The cursor as the BIOS keeps it, on the screen: the text window is
      // the help system's own.
      if (ScreenDump(pc.memory) != before || pc.memory.Bios(kBiosCursorColumn) != 19 ||
          pc.memory.Bios(kBiosCursorRow) != 6)
        return "pop-up " + std::to_string(popUp) + " left the screen changed";
    }
  } catch (const ScriptedKeyboard::OutOfKeys&) {
  } catch (const ProgramEnded& ended) {
    // Alt-X unloads the help system.
    if (ended.code != 0 || !ended.report.empty())
      return "ended with " + std::to_string(ended.code) + " " + ended.report;
  } catch (const std::exception& e) {
    return std::string("failed: ") + e.what();
  }
  return "";
}

int RunsPerSet() {
  const char* runs = std::getenv("TAVIK_RANDOM_RUNS");
  return runs != nullptr ? std::atoi(runs) : 3;
}

TEST(RandomKeysTest, NoKeySequenceBreaksTheMenus) {
  for (const MenuSet& set : MenuSets()) {
    std::string expected;
    ASSERT_EQ(RunOnce(set, 0, &expected), "") << set.name;
    for (int seed = 1; seed <= RunsPerSet(); ++seed) {
      std::string shown;
      std::string failure = RunOnce(set, static_cast<uint32_t>(seed), &shown);
      EXPECT_EQ(failure, "") << "menu set \"" << set.name << "\", seed " << seed;
      if (set.sameScreenAfter && !shown.empty()) {
        EXPECT_EQ(FirstDifference(shown, expected), "")
            << "menu set \"" << set.name << "\", seed " << seed;
      }
    }
  }
}

TEST(RandomKeysTest, NoKeySequenceBreaksAPopUp) {
  for (const MenuSet& set : MenuSets()) {
    for (int seed = 1; seed <= RunsPerSet(); ++seed)
      EXPECT_EQ(RunPopUps(set, static_cast<uint32_t>(seed)), "")
          << "menu set \"" << set.name << "\", seed " << seed;
  }
}

}  // namespace
}  // namespace tavik::runtime
