// Every example line of the menu-file guide (docs/menu-files.md), of the
// manual page tavik-menu(5) and of the demo's TOUR.HLP, read out of them and loaded on the
// simulated PC, does what the guide says: the docs and the programs cannot drift apart without this
// test failing. So do the guide's table of the keys that also choose items and its common
// mistakes, which the checker of menu files must tell (and their corrections not).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "platform/key_decoder.h"
#include "runtime/core/menu_check.h"
#include "runtime/core/menu_loop.h"
#include "runtime/core/runtime_fixture.h"
#include "runtime/core/startup.h"

namespace tavik::runtime {
namespace {

// The first cells of the guide's tables headed "| Line |": each is one line of a menu file.
std::vector<std::string> ExampleLines(const std::string& guidePath) {
  // A small state machine: the header row switches the table on, and the first row without a
  // leading bar switches it off. The dashed row under the header is passed over because it does
  // not begin with a backticked cell.
  std::ifstream guide(guidePath);
  std::vector<std::string> lines;
  bool inExamples = false;
  for (std::string row; std::getline(guide, row);) {
    // rfind with position 0 can match only at the start of the row, so it serves as a "starts
    // with" test here and below.
    if (row.rfind("| Line |", 0) == 0) {
      inExamples = true;
      continue;
    }
    if (row.rfind("|", 0) != 0) inExamples = false;
    if (!inExamples || row.rfind("| `", 0) != 0) continue;
    // In "| `LEFT=1` | ..." the opening backtick is at index 2 and the text starts at 3. The
    // closing one is found at 9, which gives 9 - 3 = 6 characters.
    std::size_t end = row.find('`', 3);
    if (end != std::string::npos) lines.push_back(row.substr(3, end - 3));
  }
  return lines;
}

// The manual page's examples: a ".B" line just after a ".TP" (a tagged
// paragraph whose tag is a menu line), and the lines of its EXAMPLE section.
std::vector<std::string> ManualPageExampleLines(const std::string& pagePath) {
  std::ifstream page(pagePath);
  std::vector<std::string> lines;
  auto unescape = [](std::string text) {
    // Each replacement shortens the text by one character, so both loops end. The dashes go first:
    // a backslash made from "\e" that stands before a dash would otherwise be taken for an escaped
    // dash and lost.
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
    for (std::size_t at; (at = text.find("\\e")) != std::string::npos;) text.replace(at, 2, "\\");
    return text;
  };
  bool afterTag = false, inExample = false;
  for (std::string row; std::getline(page, row);) {
    // Only a section heading changes this flag, so it holds for all the rows up to the next ".SH".
    if (row.rfind(".SH", 0) == 0) inExample = row == ".SH EXAMPLE";
    // Tested before the flag is set anew from this row, so a ".B" counts only when the row
    // directly above it was a ".TP".
    if (afterTag && row.rfind(".B ", 0) == 0) lines.push_back(unescape(row.substr(3)));
    afterTag = row.rfind(".TP", 0) == 0;
    // Rows that start with a dot are formatting requests, and those that start with a parenthesis
    // are left out as well; what remains is taken as a menu line.
    if (inExample && !row.empty() && row[0] != '.' && row[0] != '(') lines.push_back(unescape(row));
  }
  return lines;
}

// The demo's tour of the format (TOUR.HLP): the indented lines whose first
// 18 columns after the indent hold an example, its words from column 21 on.
std::vector<std::string> TourExampleLines(const std::string& tourPath) {
  // Opened as binary so that the row ends are the same on each platform; the CR of a CR LF is
  // taken off by hand below.
  std::ifstream tour(tourPath, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string row; std::getline(tour, row);) {
    if (!row.empty() && row.back() == '\r') row.pop_back();
    // Exactly two blanks of indent mark an example row. A deeper indent has a blank at index 2 and
    // is skipped, which also means the text cut out next is not empty.
    if (row.size() < 3 || row.rfind("  ", 0) != 0 || row[2] == ' ') continue;
    // Takes indexes 2 to 19, or fewer when the row is shorter. "  LEFT=1" followed by padding and
    // words gives "LEFT=1" once the blanks at its end are gone.
    std::string example = row.substr(2, 18);
    while (!example.empty() && example.back() == ' ') example.pop_back();
    lines.push_back(example);
  }
  return lines;
}

const std::string& GuidePath() {
  static const std::string path = std::string(TAVIK_TEST_SOURCE_DIR) + "/docs/menu-files.md";
  return path;
}

// Gathers the parameters of the suite below. The guide's lines come first, and a line of the
// manual page or the tour is added only if the list does not hold it yet, so an example shown in
// several documents is not run once for each.
std::vector<std::string> AllExampleLines() {
  std::vector<std::string> lines = ExampleLines(GuidePath());
  std::vector<std::string> more =
      ManualPageExampleLines(std::string(TAVIK_TEST_SOURCE_DIR) + "/docs/tavik-menu.5");
  for (std::string& line : TourExampleLines(std::string(TAVIK_TEST_SOURCE_DIR) + "/demo/TOUR.HLP"))
    more.push_back(line);
  for (std::string& line : more)
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
  return lines;
}

// The checks are free functions outside the class, so the fixture's members they use are made
// public again at its end. A check gets the whole test object and drives it with Type, Run and
// Row.
class DocsExamplesTest : public RuntimeFixture, public ::testing::WithParamInterface<std::string> {
 public:
  // Starts the runtime on a MENU.MNU that holds `line` after its 24 screen lines.
  void Start(const std::string& line) {
    // The file must be there before the menu system starts, since the start reads it. The setting
    // checks look at the state straight after this, without running the menus.
    pc.WriteFile("MENU.MNU", MenuFile(line + "\r\n"));
    InitMenuSystem(state, platform);
  }
  // The menus with the keys typed so far, until the script runs out.
  void Run() {
    // Running out of typed keys is the expected end. The state is kept, so a check can type more
    // keys and call Run again to go on from there.
    EXPECT_TRUE(RunsOutOfKeys([&] { RunMenus(state, platform); }));
  }
  RecordingInterpreter::Run OnlyRun() {
    // This expectation does not stop the test, so the empty list is still guarded against before
    // back() is called.
    EXPECT_EQ(pc.interpreter->Runs().size(), 1u);
    return pc.interpreter->Runs().empty() ? RecordingInterpreter::Run{}
                                          : pc.interpreter->Runs().back();
  }
  bool Pauses() { return Row(25).find("To continue with TAVIK, press a key...") == 0; }

  using RuntimeFixture::MenuFile;
  using RuntimeFixture::pc;
  using RuntimeFixture::platform;
  using RuntimeFixture::Row;
  using RuntimeFixture::state;
};

using Check = void (*)(DocsExamplesTest&);

// What each example does, as the guide tells it.
const std::map<std::string, Check>& Examples() {
  // The key is the example exactly as the documents print it, since it is both looked up by text
  // and searched for in them. Each check runs after Start, so it finds the line already loaded.
  static const std::map<std::string, Check> examples = {
      {"H=HELPME.HLP",
       [](DocsExamplesTest& t) {
         // Written after the start, which is early enough: the file is read only when its key is
         // typed.
         t.pc.WriteFile("HELPME.HLP", "the help screen\r\n");
         t.pc.keyboard.Type("h");
         t.Run();
         EXPECT_EQ(t.Row(1), "the help screen");
       }},
      {"S=TOOLS.MNU",
       [](DocsExamplesTest& t) {
         t.pc.WriteFile("TOOLS.MNU", "tools screen\r\n");
         t.pc.keyboard.Type("s");
         t.Run();
         EXPECT_EQ(t.Row(1), "tools screen");
         // The first Run ended with the submenu on the screen; this one goes on from there, so Esc
         // has a menu to come back to.
         t.pc.keyboard.Key(kKeyEsc);
         t.Run();
         EXPECT_EQ(t.Row(1), "row 1") << "Esc comes back";
       }},
      {"L>ls -l",
       [](DocsExamplesTest& t) {
         t.pc.keyboard.Type("l");
         t.Run();
         EXPECT_EQ(t.OnlyRun().request.tail, "/C ls -l");
         EXPECT_TRUE(t.Pauses());
       }},
      {"E>echo ?",
       [](DocsExamplesTest& t) {
         t.pc.keyboard.Type("e").Type("two words\r");
         t.Run();
         // The question mark becomes a blank in the command's tail, which is why two blanks end
         // it. The typed words travel apart from it, one argument each.
         EXPECT_EQ(t.OnlyRun().request.tail, "/C echo  ");
         EXPECT_EQ(t.OnlyRun().request.arguments, (std::vector<std::string>{"two", "words"}));
         EXPECT_TRUE(t.Pauses());
       }},
      {"W>wp.exe",
       [](DocsExamplesTest& t) {
         t.pc.keyboard.Type("w");
         t.Run();
         EXPECT_EQ(t.OnlyRun().request.tail, "/C wp.exe");
         EXPECT_FALSE(t.Pauses()) << "back to the menu at once";
         EXPECT_EQ(t.Row(1), "row 1");
       }},
      {"{ a comment",
       [](DocsExamplesTest& t) {
         // A comment must leave all the item slots unused: no key and no text.
         for (const MenuItem& item : t.state.items) EXPECT_TRUE(item.key == 0 && item.text.Empty());
       }},
      {"{ anything",
       [](DocsExamplesTest& t) {
         for (const MenuItem& item : t.state.items) EXPECT_TRUE(item.key == 0 && item.text.Empty());
       }},
      {"#secret",
       [](DocsExamplesTest& t) {
         EXPECT_TRUE(t.state.hasPassword);
         t.pc.keyboard.Type("wrong\r");
         t.Run();
         EXPECT_EQ(t.Row(25).rfind(" Password:", 0), 0u) << "asked again";
         // The odd capitals show that the case of a typed password does not matter.
         t.pc.keyboard.Type("SeCrEt\r");
         t.Run();
         EXPECT_EQ(t.Row(1), "row 1");
         EXPECT_EQ(t.state.userLevel, 0) << "a password without a level gives 0";
       }},
      {"B=BUDGET.HLP (50)",
       [](DocsExamplesTest& t) {
         t.pc.WriteFile("BUDGET.HLP", "the budget\r\n");
         // 49 and 50 lie on both sides of the limit: the same key does nothing at the first and
         // shows the file at the second, so the level itself is enough.
         t.state.userLevel = 49;
         t.pc.keyboard.Type("b");
         t.Run();
         EXPECT_EQ(t.Row(1), "row 1") << "not offered below level 50";
         t.state.userLevel = 50;
         t.pc.keyboard.Type("b");
         t.Run();
         EXPECT_EQ(t.Row(1), "the budget");
       }},
      {"#boss (90)",
       [](DocsExamplesTest& t) {
         t.pc.keyboard.Type("boss\r");
         t.Run();
         EXPECT_EQ(t.Row(1), "row 1");
         EXPECT_EQ(t.state.userLevel, 90);
       }},
      {"#correct horse battery (80)",
       [](DocsExamplesTest& t) {
         // Blanks belong to the password, while the level in parentheses does not have to be
         // typed.
         t.pc.keyboard.Type("Correct Horse Battery\r");
         t.Run();
         EXPECT_EQ(t.Row(1), "row 1");
         EXPECT_EQ(t.state.userLevel, 80);
       }},
      {"@1730 backup.sh",
       [](DocsExamplesTest& t) {
         t.pc.WriteFile("backup.sh", "tar cf backup.tar .\n");
         // The time is kept as hours times 100 plus minutes, so 1730 means 17:30 and not a number
         // of minutes.
         EXPECT_EQ(t.state.scheduledTime, 1730);
         // The clock starts at 13:45; the run is due 3 h 45 min later.
         t.pc.keyboard.Wait((3 * 60 + 45) * 60 * 1000).Type(" ");
         t.Run();
         EXPECT_EQ(t.OnlyRun().request.tail, "/C backup.sh");
         EXPECT_EQ(t.pc.ReadFile("backup.sh"), "tar cf backup.tar .\n")
             << "the script is not emptied";
       }},
      {"1=HELLO<>LPT1",
       [](DocsExamplesTest& t) {
         t.pc.WriteFile("OUTPUT.I-O", t.MenuFile("1=HELLO<>LPT1\r\n"));
         // Makes the file just written the current menu in place of MENU.MNU, so that the typed
         // digit picks its item.
         t.state.currentMenu = "OUTPUT.I-O";
         t.pc.keyboard.Type("1");
         t.Run();
         ASSERT_EQ(t.pc.printer.Documents().size(), 1u);
         EXPECT_EQ(t.pc.printer.Documents()[0], "HELLO\r\n");
       }},
      {"2=LINE ONE<LINE TWO<>DEVICE.TXT",
       [](DocsExamplesTest& t) {
         t.pc.WriteFile("OUTPUT.I-O", t.MenuFile("2=LINE ONE<LINE TWO<>DEVICE.TXT\r\n"));
         // Old contents are put there to show that the output replaces the file and is not added
         // to it.
         t.pc.WriteFile("DEVICE.TXT", "old text\r\n");
         t.state.currentMenu = "OUTPUT.I-O";
         t.pc.keyboard.Type("2");
         t.Run();
         // A single "<" starts a new line and "<>" parts the text from its target; each line is
         // written with a CR LF.
         EXPECT_EQ(t.pc.ReadFile("DEVICE.TXT"), "LINE ONE\r\nLINE TWO\r\n");
       }},
      {"=PRINTING",
       [](DocsExamplesTest& t) {
         EXPECT_TRUE(t.state.hasContextKeywords);
         // The equals sign in front is stored as a caret, which tells a keyword from an item
         // chosen by a key.
         EXPECT_EQ(t.state.items[0].text, "^PRINTING");
         // The word under the cursor when the menus start shows PRINTING.HLP.
         t.pc.WriteFile("PRINTING.HLP", "how to print\r\n");
         // The word fills columns 1 to 8 of row 12. WriteDirect takes the row first and GotoXY the
         // column, so the cursor lands on the word's third letter.
         t.platform.screen.WriteDirect(12, 1, "PRINTING", 7);
         t.platform.screen.GotoXY(3, 12);
         t.pc.keyboard.Type(" ");
         t.Run();
         EXPECT_EQ(t.Row(1), "how to print");
       }},
      {"FOREGROUND=0", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.foreground, 0); }},
      {"BACKGROUND=7", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.background, 7); }},
      {"LEFT=1", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.windowLeft, 1); }},
      {"RIGHT=80", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.windowRight, 80); }},
      {"TOP=1", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.windowTop, 1); }},
      {"BOTTOM=25", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.windowBottom, 25); }},
      {"NO-ALT-X", [](DocsExamplesTest& t) { EXPECT_TRUE(t.state.noAltX); }},
      {"NO-ALT-D", [](DocsExamplesTest& t) { EXPECT_TRUE(t.state.noAltD); }},
      {"USER-LOG", [](DocsExamplesTest& t) { EXPECT_TRUE(t.state.userLog); }},
      {"COMMAND-DISK=C", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.commandDisk, 'C'); }},
      {"HOTKEY=ALT-N", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.hotkeyName, "ALT-N"); }},
      {"HOTKEY-CODE=$0831", [](DocsExamplesTest& t) { EXPECT_EQ(t.state.hotkeyCode, 0x0831); }},
  };
  return examples;
}

TEST_P(DocsExamplesTest, DoesWhatTheGuideSays) {
  // A documented line without a check stops here, before the iterator is used. A new example in
  // the documents therefore needs an entry in Examples().
  auto check = Examples().find(GetParam());
  ASSERT_NE(check, Examples().end()) << "an example of the guide that this test does not know";
  const std::string& line = GetParam();
  // Two letters in a row tell a setting such as "LEFT=1" or "NO-ALT-X" from an item such as
  // "S=TOOLS.MNU", whose second character is a sign.
  if (line.size() > 2 && std::isupper(static_cast<unsigned char>(line[0])) &&
      std::isalpha(static_cast<unsigned char>(line[1]))) {
    // A setting line: the settings that the start does not reset begin away
    // from the example's value.
    state.windowLeft = 2;
    state.windowRight = 79;
    state.windowTop = 2;
    state.windowBottom = 24;
    state.commandDisk = 'D';
    state.hotkeyName = "NONE";
    state.hotkeyCode = 0;
  }
  Start(line);
  check->second(*this);
  // With the files it names in place, the example checks clean (notes at most).
  MenuChecker checker(platform);
  // Only the two output examples write OUTPUT.I-O, and there it holds the example line, so it is
  // the file to check.
  std::string menu = pc.FileExists("OUTPUT.I-O") ? "OUTPUT.I-O" : "MENU.MNU";
  ASSERT_TRUE(checker.CheckFile(menu, MenuMode::kMenu));
  for (const Finding& finding : checker.Findings())
    EXPECT_TRUE(finding.note) << FindingLine(finding.file, finding);
}

// The documents are read while the tests are being registered. One that cannot be opened gives no
// lines and so no cases, which the smallest counts in the next test turn into a failure.
INSTANTIATE_TEST_SUITE_P(Docs, DocsExamplesTest, ::testing::ValuesIn(AllExampleLines()));

// The other direction of the suite above: that one fails on an example without a check, this one
// on a check whose example has left the documents.
TEST(DocsExamples, TheDocsShowEveryExampleThisTestKnows) {
  std::string source = TAVIK_TEST_SOURCE_DIR;
  EXPECT_GE(ExampleLines(GuidePath()).size(), 20u) << "the guide's example tables were not found";
  EXPECT_GE(ManualPageExampleLines(source + "/docs/tavik-menu.5").size(), 15u)
      << "the manual page's examples were not found";
  EXPECT_GE(TourExampleLines(source + "/demo/TOUR.HLP").size(), 15u)
      << "the tour's examples were not found";
  std::vector<std::string> lines = AllExampleLines();
  for (const auto& [line, check] : Examples())
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
        << line << " is no longer in the docs";
}

// The rows of the guide's table headed `header`: its cells, with the
// backticks of the first and last cell's code taken off.
std::vector<std::vector<std::string>> TableRows(const std::string& header) {
  std::ifstream guide(GuidePath());
  std::vector<std::vector<std::string>> rows;
  bool inTable = false;
  for (std::string row; std::getline(guide, row);) {
    if (row.rfind(header, 0) == 0) {
      inTable = true;
      continue;
    }
    if (row.rfind("|", 0) != 0) inTable = false;
    if (!inTable || row.rfind("|--", 0) == 0 || row.rfind("|-", 0) == 0) continue;
    std::vector<std::string> cells;
    // `at` stands on the blank before a cell. In "| `A` | x |" it starts at 1, the next " |" is at
    // 5, and the cell is the three characters from 2; then `at` moves to 7, the blank before x.
    for (std::size_t at = 1; at < row.size();) {
      std::size_t end = row.find(" |", at + 1);
      if (end == std::string::npos) break;
      std::string cell = row.substr(at + 1, end - at - 1);
      if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
        cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
      at = end + 2;
    }
    // A row with missing cells is kept as it is, so callers assert the number of cells before they
    // index them.
    rows.push_back(cells);
  }
  return rows;
}

TEST(DocsExamples, TheKeysThatAlsoChooseItemsAreTheDecodersAndTheMenus) {
  std::map<std::string, std::string> documented;
  for (const std::vector<std::string>& row : TableRows("| Key | Also chosen by |")) {
    ASSERT_EQ(row.size(), 2u);
    // The keys named before any remark in parentheses.
    documented[row[0]] = row[1].substr(0, row[1].find(" ("));
  }
  std::map<std::string, std::string> chosen;
  for (const ExtendedKeyName& key : ExtendedKeyNames()) {
    // Keeps the special keys whose code passes for a typed letter or digit, and which can
    // therefore choose an item with that key.
    if (!CountsAsCharacter(key.scanCode) || !IsLetterOrDigit(key.scanCode)) continue;
    if (key.scanCode >= 'a') continue;  // an item's key is upper-cased
    // Several special keys may share one code. Their names are joined in the order of the
    // decoder's table, and the guide's cell has to list them in that same order.
    std::string& names = chosen[std::string(1, static_cast<char>(key.scanCode))];
    names += (names.empty() ? "" : ", ") + key.name;
  }
  // Comparing whole maps fails on a key the guide leaves out as well as on one it lists without
  // reason.
  EXPECT_EQ(documented, chosen);
}

class DocsMistakesTest : public RuntimeFixture {
 protected:
  std::vector<Finding> Check(const std::string& line) {
    // Put in place so that an example line naming this file is not reported for a missing file.
    pc.WriteFile("HELPME.HLP", "help\r\n");
    pc.WriteFile("MENU.MNU", MenuFile(line + "\r\n"));
    // A new checker for each line, so that the findings of one do not mix with those of another.
    MenuChecker checker(platform);
    EXPECT_TRUE(checker.CheckFile("MENU.MNU", MenuMode::kMenu));
    return checker.Findings();
  }
};

TEST_F(DocsMistakesTest, TheCheckerTellsEachMistakeAndNotItsCorrection) {
  auto rows = TableRows("| Mistake | What happens | Write instead |");
  EXPECT_GE(rows.size(), 8u) << "the table of common mistakes was not found";
  for (const std::vector<std::string>& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    // The first cell is the wrong line and the third its correction; the middle one is prose and
    // is not tested.
    std::vector<Finding> told = Check(row[0]);
    EXPECT_TRUE(
        std::any_of(told.begin(), told.end(), [](const Finding& f) { return f.line == 25; }))
        << row[0] << " is not told";
    // The correction may still draw notes, but nothing stronger, on whichever line of the menu
    // file the finding falls.
    for (const Finding& finding : Check(row[2]))
      EXPECT_TRUE(finding.note) << row[2] << ": " << finding.message;
  }
}

// The map of the tree names only files and folders that exist.
TEST(DocsExamples, TheArchitecturePageNamesRealFiles) {
  std::string source = TAVIK_TEST_SOURCE_DIR;
  std::ifstream page(source + "/docs/architecture.md");
  std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  int named = 0;
  // Backticks are taken in pairs: `at` moves to the closing one before the next search, or the
  // text between two names would be read as a name.
  for (std::size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at + 1)) {
    std::size_t end = text.find('`', at + 1);
    if (end == std::string::npos) break;
    std::string path = text.substr(at + 1, end - at - 1);
    at = end;
    // Only a name with a slash counts as a path from the root of the tree. Text with a blank or
    // angle brackets, such as a command or a pattern, is passed over.
    if (path.find('/') == std::string::npos || path.find_first_of("<> ") != std::string::npos)
      continue;
    ++named;
    EXPECT_TRUE(std::filesystem::exists(source + "/" + path)) << path;
  }
  // Without a smallest number, a page that could not be read would pass with nothing checked.
  EXPECT_GE(named, 30) << "the page's paths were not found";
}

}  // namespace
}  // namespace tavik::runtime
