// Files in UTF-8 and in code page 437 through the editor: what the screen
// shows of them, and a save that writes them back as they came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/editor_test_fixture.h"
#include "editor/core/text_buffer.h"
#include "platform/testing/screen_dump.h"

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
                       kRight = 0x100 + scan::kRight, kLeft = 0x100 + scan::kLeft,
                       kDel = 0x100 + scan::kDelete, kIns = 0x100 + scan::kInsert;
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

// The round trip of files in both encodings: loaded and saved without an
// edit, a file in the form a save writes comes back byte for byte; with an
// edit of its first line (an x typed at its start), every other line comes
// back as it was, and the edited one keeps its characters.
TEST_F(FileEncodingTest, RoundTripTable) {
  struct Case {
    const char* name;
    std::string file;
    std::string edited;  // after x is typed at the start of line 1
  } cases[] = {
      {"code page 437 art", "\xC9\xCD\xBB Caf\x82\r\n\xBA \xE1 \xBA\r\n",
       "x\xC9\xCD\xBB Caf\x82\r\n\xBA \xE1 \xBA\r\n"},
      {"UTF-8 box drawing", "\u2554\u2550\u2557 Men\u00fc\n", "x\u2554\u2550\u2557 Men\u00fc\n"},
      {"UTF-8 with a byte order mark",
       "\xEF\xBB\xBF"
       "Caf\u00e9\r\n\u20ac\r\n",
       "\xEF\xBB\xBF"
       "xCaf\u00e9\r\n\u20ac\r\n"},
      {"Polish", "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105\n\u0142\u00f3d\u017a\n",
       "xZa\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105\n\u0142\u00f3d\u017a\n"},
      {"Russian", "\u041f\u0440\u0438\u0432\u0435\u0442\n",
       "x\u041f\u0440\u0438\u0432\u0435\u0442\n"},
      {"Greek with look-alikes of the code page", "\u03b1\u03b2\u03bc \u2126\n",
       "x\u03b1\u03b2\u03bc \u2126\n"},
      {"Japanese, wide and combining", "\u65e5\u672c \u304b\u3099\n\u30c6\u30ad\u30b9\u30c8\n",
       "x\u65e5\u672c \u304b\u3099\n\u30c6\u30ad\u30b9\u30c8\n"},
      {"emoji and control glyphs", "\U0001F600 \u263a \u2022\n", "x\U0001F600 \u263a \u2022\n"},
      {"lines that show alike", "?\n\u20ac\npa?\npa\u04b7\n", "x?\n\u20ac\npa?\npa\u04b7\n"},
      {"bytes that are not UTF-8 in a UTF-8 file", "\u00e9 \xFF\xC3 \u00e9\n\u20ac\n",
       "x\u00e9 \xFF\xC3 \u00e9\n\u20ac\n"},
      {"more marks than a column holds, on another line",
       "plain\na\u0301\u0302\u0303\u0304\u0305\u0306\u0307\n",
       "xplain\na\u0301\u0302\u0303\u0304\u0305\u0306\u0307\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Load("TRIP.TXT", c.file), LoadOutcome::kReady);
    Save();
    EXPECT_EQ(test.ReadFile("TRIP.TXT"), c.file);
    ASSERT_EQ(Load("TRIP.TXT", c.file), LoadOutcome::kReady);
    state.insertMode = true;
    EditAndSave({'x'});
    EXPECT_EQ(test.ReadFile("TRIP.TXT"), c.edited);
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

// Typed text goes into a UTF-8 file as UTF-8, and an edited line keeps every
// character the user did not change: characters the code page lacks show as
// they are, move with their columns, and go only when they are deleted or
// typed over (a wide one whole, from either half). No question is asked.
TEST_F(FileEncodingTest, EditsOfAUtf8FileKeepTheCharactersNotChanged) {
  const std::string bytes = "Caf\u00e9\nPrice: \u20ac5 \u0142\u00f3d\u017a\n\u65e5\u672c\u8a9e\n";
  ASSERT_EQ(Load("PRICE.MNU", bytes), LoadOutcome::kReady);
  EXPECT_EQ(ShownRow(test.memory, 2), "Price: \u20ac5 \u0142\u00f3d\u017a");
  EXPECT_EQ(ShownRow(test.memory, 3), "\u65e5\u672c\u8a9e");
  state.insertMode = true;
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string expected;
  } cases[] = {
      {"a new first line, typed in graphics characters and accents",
       {13, kUp, 0x82, 0xCD, 'x'},
       "\u00e9\u2550x\nCaf\u00e9\nPrice: \u20ac5 \u0142\u00f3d\u017a\n\u65e5\u672c\u8a9e\n"},
      {"typed beside the euro and the Polish letters",
       {kDown, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, '!', kRight, kRight,
        kRight, '-'},
       "Caf\u00e9\nPrice: \u20ac!5 \u0142-\u00f3d\u017a\n\u65e5\u672c\u8a9e\n"},
      {"the euro deleted, then typed before the l-stroke",
       {kDown, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kDel, kRight, kRight, 'l'},
       "Caf\u00e9\nPrice: 5 l\u0142\u00f3d\u017a\n\u65e5\u672c\u8a9e\n"},
      {"typed over in overwrite mode: the l-stroke, and a wide character whole",
       {kIns, kDown, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight,
        'l',  kDown, kLeft,  kLeft,  kLeft,  kLeft,  kLeft,  kLeft,  kLeft,  'x',    kIns},
       "Caf\u00e9\nPrice: \u20ac5 l\u00f3d\u017a\n\u65e5x\u8a9e\n"},
      {"typed between wide characters: the cursor steps over their halves",
       {kDown, kDown, kRight, 'a', kRight, 'b', kLeft, kLeft, 'c'},
       "Caf\u00e9\nPrice: \u20ac5 \u0142\u00f3d\u017a\n\u65e5ac\u672cb\u8a9e\n"},
      {"a wide character deleted whole",
       {kDown, kDown, kRight, kRight, kDel},
       "Caf\u00e9\nPrice: \u20ac5 \u0142\u00f3d\u017a\n\u65e5\u672c\n"},
      {"a line split",
       {kDown, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, 13},
       "Caf\u00e9\nPrice: \u20ac5\n \u0142\u00f3d\u017a\n\u65e5\u672c\u8a9e\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load("PRICE.MNU", bytes), LoadOutcome::kReady);
    EditAndSave(c.keys);
    EXPECT_EQ(test.ReadFile("PRICE.MNU"), c.expected) << c.name;
  }
}

// A line whose columns cannot hold it whole (more combining marks on one
// letter than a column keeps) is written as the file had it while it is not
// edited, also after it has moved; an edit of it asks first, and a save that
// would lose it otherwise (a refill that reached it, a block that removed
// it) asks too. N goes back to editing with the file untouched.
TEST_F(FileEncodingTest, OnlyALineThatCannotBeHeldWholeAsksBeforeAnEdit) {
  const std::string marked = "Zalgo a\u0301\u0302\u0303\u0304\u0305\u0306\u0307 end";
  const std::string bytes = "plain\n" + marked + "\n";
  ASSERT_EQ(Load("ODD.MNU", bytes), LoadOutcome::kReady);
  state.insertMode = true;
  // A line opened above moves it; it is still written as the file had it.
  EditAndSave({13});
  EXPECT_EQ(test.ReadFile("ODD.MNU"), "\nplain\n" + marked + "\n");
  // Typing on it asks; N leaves it.
  ASSERT_EQ(Load("ODD.MNU", bytes), LoadOutcome::kReady);
  Keys().Extended(scan::kDown).Type("!").Type("n");
  Keys().Extended(scan::kF6).Type("y");
  EXPECT_TRUE(Edit("ODD.MNU"));
  Save();
  EXPECT_EQ(test.ReadFile("ODD.MNU"), bytes);
  // Y edits it, keeping the marks a column holds.
  ASSERT_EQ(Load("ODD.MNU", bytes), LoadOutcome::kReady);
  EditAndSave({kDown, '!', 'y', '!'});
  EXPECT_EQ(test.ReadFile("ODD.MNU"), "plain\n!!Zalgo a\u0301\u0302\u0303\u0304\u0305\u0306 end\n");
  // Changed without the question: the save asks, and N writes nothing.
  ASSERT_EQ(Load("ODD.MNU", bytes), LoadOutcome::kReady);
  state.lines[2] = "replaced";
  Keys().Type("y").Type("n");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kRefused);
  EXPECT_EQ(Row(25),
            "Accents that cannot be kept in 1 changed line will be lost -- save anyway? N");
  EXPECT_EQ(test.ReadFile("ODD.MNU"), bytes);
  Keys().Type("y").Type("y");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  EXPECT_EQ(test.ReadFile("ODD.MNU"), "plain\nreplaced\n");
}

// Lines kept as the file has them are kept by which line they are, never by
// what they show: two lines that look alike keep their own bytes.
TEST_F(FileEncodingTest, LinesThatShowAlikeKeepTheirOwnBytes) {
  const std::string bytes = "Line one\n?\n\u20ac\npa?\npa\u04b7\n";
  ASSERT_EQ(Load("Q.TXT", bytes), LoadOutcome::kReady);
  Save();
  EXPECT_EQ(test.ReadFile("Q.TXT"), bytes);
  // Nor after lines have moved and been copied with a block.
  const std::string marked = "a\u0301\u0302\u0303\u0304\u0305\u0306\u0307";
  const std::string odd = "?\n" + marked + "\n" + "a\u0301\u0302\u0303\u0304\u0305\u0306\u0308\n";
  ASSERT_EQ(Load("Q.TXT", odd), LoadOutcome::kReady);
  state.insertMode = true;
  EditAndSave({13, 13});
  EXPECT_EQ(test.ReadFile("Q.TXT"), "\n\n" + odd);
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
