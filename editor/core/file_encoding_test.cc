// Files in UTF-8 and in code page 437 through the editor: what the screen
// shows of them, and a save that writes them back as they came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/editor_test_fixture.h"
#include "editor/core/text_buffer.h"

namespace tavik::editor {
namespace {

class FileEncodingTest : public EditorTest {
 protected:
  LoadOutcome Load(std::string_view name, std::string_view bytes) {
    test.WriteFile(name, bytes);
    state.fileName = Text<80>::Cut(name);
    state.nameWithoutDrive = Text<14>::Cut(name);
    return LoadText(state, platform);
  }
  void Save() {
    Keys().Type("y");
    EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  }
  // Edits the loaded text with the keys, then leaves with F6 and saves.
  void EditAndSave(const std::vector<int>& keys) {
    for (int key : keys) {
      if (key >= 0x100)
        Keys().Extended(static_cast<uint8_t>(key - 0x100));
      else
        Keys().Key(static_cast<uint8_t>(key));
    }
    Keys().Extended(scan::kF6).Type("y");
    EXPECT_TRUE(Edit(state.fileName.View()));
    Save();
  }
  static constexpr int kDown = 0x100 + scan::kDown, kUp = 0x100 + scan::kUp,
                       kRight = 0x100 + scan::kRight, kLeft = 0x100 + scan::kLeft;
};

std::string WithEnds(std::vector<std::string_view> lines, std::string_view end) {
  std::string text;
  for (std::string_view line : lines) (text += line) += end;
  return text;
}

// Each file, with LF and with CR LF: the glyphs shown, and a save without an
// edit, and one after moving over every line, give back the same bytes.
TEST_F(FileEncodingTest, FilesComeBackByteForByte) {
  struct Case {
    const char* name;
    std::vector<std::string_view> lines;  // as the file holds them
    std::vector<std::string_view> shown;  // as the code page 437 screen holds them
  } cases[] = {
      {"UTF-8 box drawing and accents",
       {"\u2554\u2550\u2550\u2557 Caf\u00e9", "\u2551 Men\u00fc \u2551",
        "\u255a\u2550\u2550\u255d"},
       {"\xC9\xCD\xCD\xBB Caf\x82", "\xBA Men\x81 \xBA", "\xC8\xCD\xCD\xBC"}},
      {"UTF-8 with characters the code page lacks",
       {"Price: \u20ac5", "\u4e2d\u6587 and Caf\u00e9", "plain", "Price: \u20ac5"},
       {"Price: ?5", "???? and Caf\x82", "plain", "Price: ?5"}},
      {"UTF-8 with a byte order mark",
       {"\xEF\xBB\xBF\u250c\u2500\u2510 na\u00efve", "\u2514\u2500\u2518"},
       {"\xDA\xC4\xBF na\x8B"
        "ve",
        "\xC0\xC4\xD9"}},
      {"code page 437 art with accents",
       {"\xC9\xCD\xCD\xBB Caf\x82", "\xBA Men\x81 \xBA", "\xC8\xCD\xCD\xBC \x84\x94"},
       {"\xC9\xCD\xCD\xBB Caf\x82", "\xBA Men\x81 \xBA", "\xC8\xCD\xCD\xBC \x84\x94"}},
  };
  for (const Case& c : cases) {
    for (std::string_view end : {"\n", "\r\n"}) {
      SCOPED_TRACE(std::string(c.name) + (end == "\n" ? ", LF" : ", CR LF"));
      const std::string bytes = WithEnds(c.lines, end);
      ASSERT_EQ(Load("ART.MNU", bytes), LoadOutcome::kReady);
      for (std::size_t i = 0; i < c.shown.size(); ++i) {
        EXPECT_EQ(Row(static_cast<int>(i) + 1), c.shown[i]);
        EXPECT_EQ(LineAt(static_cast<int>(i) + 1), c.shown[i]);
      }
      Save();
      EXPECT_EQ(test.ReadFile("ART.MNU"), bytes);
      ASSERT_EQ(Load("ART.MNU", bytes), LoadOutcome::kReady);
      EditAndSave({kRight, kDown, kRight, kRight, kUp, kLeft, kDown, kUp});
      EXPECT_EQ(test.ReadFile("ART.MNU"), bytes);
    }
  }
}

// A line is 79 characters, not 79 bytes: a UTF-8 line of 79 box-drawing
// characters (237 bytes) is neither long nor cut.
TEST_F(FileEncodingTest, LimitsCountCharacters) {
  std::string wide;
  for (int i = 0; i < 79; ++i) wide += "\u2550";
  const std::string bytes = wide + "\n" + "Men\u00fc\n";
  ASSERT_EQ(Load("WIDE.MNU", bytes), LoadOutcome::kReady);
  EXPECT_EQ(LineAt(1), std::string(79, '\xCD'));
  EXPECT_EQ(Row(25), "");  // no long-line question
  Save();
  EXPECT_EQ(test.ReadFile("WIDE.MNU"), bytes);
}

// Typed text goes into a UTF-8 file as UTF-8; a line holding characters the
// screen shows as stand-ins is written as the file had it while it is not
// edited, also after it has moved, and an edit of it asks first.
TEST_F(FileEncodingTest, EditsOfAUtf8File) {
  const std::string bytes = "Caf\u00e9\nPrice: \u20ac5\n";
  ASSERT_EQ(Load("PRICE.MNU", bytes), LoadOutcome::kReady);
  state.insertMode = true;
  // A new first line, typed in graphics characters and accents: the line
  // with the euro moves down a line and stays as it was.
  EditAndSave({13, kUp, 0x82, 0xCD, 'x'});
  EXPECT_EQ(test.ReadFile("PRICE.MNU"), "\u00e9\u2550x\nCaf\u00e9\nPrice: \u20ac5\n");

  // Typing on the line with the euro asks; N leaves it as it is. Moving over
  // it and typing on the other lines asks nothing.
  ASSERT_EQ(Load("PRICE.MNU", test.ReadFile("PRICE.MNU")), LoadOutcome::kReady);
  Keys().Extended(scan::kDown).Extended(scan::kDown).Extended(scan::kRight).Type("!");
  EXPECT_FALSE(Edit("PRICE.MNU"));
  EXPECT_EQ(Row(25), "This line holds characters that an edit would change -- edit it anyway?");
  ASSERT_EQ(Load("PRICE.MNU", test.ReadFile("PRICE.MNU")), LoadOutcome::kReady);
  Keys().Extended(scan::kDown).Type("a").Extended(scan::kDown).Extended(scan::kRight);
  Keys().Type("!").Type("n").Extended(scan::kDelete).Type("n").Extended(scan::kF9).Type("n");
  EXPECT_FALSE(Edit("PRICE.MNU"));
  EXPECT_EQ(Row(2), "aCaf\x82");
  EXPECT_EQ(Row(3), "Price: ?5");
  // Y edits it: the stand-in is what is written, as the screen showed it.
  ASSERT_EQ(Load("PRICE.MNU", test.ReadFile("PRICE.MNU")), LoadOutcome::kReady);
  EditAndSave({kDown, kDown, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight,
               '!', 'y', '!'});
  EXPECT_EQ(test.ReadFile("PRICE.MNU"), "\u00e9\u2550x\nCaf\u00e9\nPrice: ?5!!\n");
}

// A line with stand-ins changed without the question (a wrap or a refill
// that reached it, a block that removed it) is asked about at the save; N
// writes nothing and editing goes on.
TEST_F(FileEncodingTest, ASaveThatWouldLoseCharactersAsksFirst) {
  const std::string bytes = "Price: \u20ac5\nplain\n";
  ASSERT_EQ(Load("PRICE.MNU", bytes), LoadOutcome::kReady);
  state.lines[1] = "Price: ?5 and more";
  Keys().Type("y").Type("n");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kRefused);
  EXPECT_EQ(Row(25), "Characters shown as ? in 1 changed line will be lost -- save anyway? N");
  EXPECT_EQ(test.ReadFile("PRICE.MNU"), bytes);
  Keys().Type("y").Type("y");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  EXPECT_EQ(test.ReadFile("PRICE.MNU"), "Price: ?5 and more\nplain\n");
}

// A file that did not exist is written in code page 437, the format's own.
TEST_F(FileEncodingTest, ANewFileIsCodePage437) {
  state.fileName = "NEW.MNU";
  state.nameWithoutDrive = "NEW.MNU";
  Keys().Type("y");
  ASSERT_EQ(LoadText(state, platform), LoadOutcome::kReady);
  EditAndSave({0x82, 0xCD});
  EXPECT_EQ(test.ReadFile("NEW.MNU"), "\x82\xCD\r\n");
}

}  // namespace
}  // namespace tavik::editor
