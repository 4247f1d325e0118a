// Reading files into the buffer and saving them.
#include "editor/core/text_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/core/editor_test_fixture.h"

namespace tavik::editor {
namespace {

std::string NumberedLines(int count, std::string_view end = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "line " + std::to_string(i);
    text += end;
  }
  return text;
}

class LoadTextTest : public EditorTest {
 protected:
  LoadOutcome Load(std::string_view bytes) {
    test.WriteFile("TEXT.MNU", bytes);
    state.fileName = "TEXT.MNU";
    return LoadText(state, platform);
  }
};

TEST_F(LoadTextTest, LineEndsCutsAndCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    bool lfEnds;
  };
  std::vector<Case> cases = {
      {"AB\r\nCD\r\n", {"AB", "CD", ""}, false},
      {"AB\nCD\n", {"AB", "CD", ""}, true},  // LF alone ends a line
      {"AB\rCD", {"AB", "CD", ""}, false},
      {"AB\r\n\r\nCD", {"AB", "", "CD"}, false},
      {"AB\r\nCD\x1A"
       "EF\r\nGH\r\n",
       {"AB", "CD", ""},
       false},
      {"\t\xB3\xC9\r\n", {"\t\xB3\xC9", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Load(c.bytes), LoadOutcome::kReady);
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(LineAt(static_cast<int>(i) + 1), c.lines[i]);
    EXPECT_EQ(state.lfLineEnds, c.lfEnds);
  }
}

TEST_F(LoadTextTest, ShowsTheFirstPageAndCountsFromLine25) {
  EXPECT_EQ(Load(NumberedLines(24)), LoadOutcome::kReady);
  EXPECT_EQ(Row(1), "line 1");
  EXPECT_EQ(Row(24), "line 24");
  EXPECT_EQ(Row(25), "");

  EXPECT_EQ(Load(NumberedLines(25)), LoadOutcome::kReady);
  EXPECT_EQ(Row(24), "line 24");
  EXPECT_EQ(Row(25), "Reading file line 25");
  EXPECT_EQ(test.memory.AttributeAt(25, 1), kReverseAttribute);
}

// A file of long lines takes many reads: between them the screen shows the
// lines read so far and, from line 25 on, which line is being read.
TEST_F(LoadTextTest, ReadingALongFileShowsItsProgressBetweenReads) {
  std::string text;
  for (int i = 1; i <= 40; ++i)
    text += "line " + std::to_string(i) + std::string(100000, '.') + "\r\n";
  std::vector<std::string> seen;
  test.keyboard.Key(13);  // the lines are too long for the buffer: cut them
  test.disk->SetLongWorkStep(
      [&] { seen.push_back(Row(1).substr(0, 6) + "|" + Row(24).substr(0, 7) + "|" + Row(25)); });
  EXPECT_EQ(Load(text), LoadOutcome::kReady);
  test.disk->SetLongWorkStep({});
  auto shown = [&](std::string_view status) {
    return std::find(seen.begin(), seen.end(), status) != seen.end();
  };
  EXPECT_TRUE(shown("line 1|" + std::string() + "|"))
      << "line 1 on the screen while line 2 is read";
  EXPECT_TRUE(shown("line 1|line 24|Reading file line 30"));
  EXPECT_TRUE(shown("line 1|line 24|Reading file line 40"));
}

TEST_F(LoadTextTest, TooBigWarningAndWhatIsKept) {
  // 636 lines load quietly.
  EXPECT_EQ(Load(NumberedLines(636)), LoadOutcome::kReady);
  EXPECT_EQ(LineAt(636), "line 636");
  EXPECT_EQ(Bells(), 0u);

  // 637 lines warn although nothing is lost; Enter edits them.
  EXPECT_THROW(Load(NumberedLines(637)), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "File is too big -- lines after 638 are not kept: ENTER edits, ESC leaves it");
  EXPECT_EQ(CursorColumn(), 77);
  Keys().Key(13);
  EXPECT_EQ(Load(NumberedLines(637)), LoadOutcome::kReady);
  EXPECT_EQ(Bells(), 2u);
  EXPECT_EQ(LineAt(637), "line 637");
  EXPECT_EQ(Row(25), "");

  // 700 lines keep 1-638; Esc gives up the file.
  Keys().Key(27);
  EXPECT_EQ(Load(NumberedLines(700)), LoadOutcome::kDeclined);
  EXPECT_EQ(LineAt(638), "line 638");
  Keys().Key(13);
  EXPECT_EQ(Load(NumberedLines(700)), LoadOutcome::kReady);
  EXPECT_EQ(LineAt(1), "line 1");
  EXPECT_EQ(LineAt(638), "line 638");
}

// The buffer keeps 638 lines, and a save writes no more: the file's
// encoding is found from those, and the rest of a long file is not read.
TEST_F(LoadTextTest, ALongFileIsReadOnlyAsFarAsTheBufferKeeps) {
  std::string ascii = NumberedLines(700) + "caf\xC3\xA9\r\n";
  for (int n = 0; n < 20000; ++n) ascii += "more text after the kept lines, never looked at\r\n";
  int reads = 0;
  test.disk->SetLongWorkStep([&reads] { ++reads; });
  Keys().Key(13);
  EXPECT_EQ(Load(ascii), LoadOutcome::kReady);
  test.disk->SetLongWorkStep({});
  EXPECT_EQ(state.fileEncoding, TextEncoding::kCp437) << "the kept lines are ASCII";
  EXPECT_LE(reads, 4) << "a file of a megabyte read to its end";

  // UTF-8 in the kept lines decides, whatever bytes come after them.
  std::string utf8 = "caf\xC3\xA9\r\n" + NumberedLines(700) + "\x82\xB3\r\n";
  Keys().Key(13);
  EXPECT_EQ(Load(utf8), LoadOutcome::kReady);
  EXPECT_EQ(state.fileEncoding, TextEncoding::kUtf8);
  EXPECT_EQ(LineAt(1), "caf\x82");
}

TEST_F(LoadTextTest, ADirectoryIsSaidToBeOne) {
  test.MakeDirectory("DOCS");
  state.fileName = "DOCS";
  EXPECT_EQ(LoadText(state, watched), LoadOutcome::kDeclined);
  EXPECT_EQ(watchingClock.shown,
            (std::vector<std::string>{"DOCS is a directory -- give the name of a file in it"}));
  EXPECT_EQ(Bells(), 1u);
  EXPECT_FALSE(test.FileExists("DOCS/DOCS"));
  EXPECT_EQ(Row(25), "") << "the screen is cleared for the prompt";
}

// Cutting a line loses its end for good once the text is saved: the editor
// says so, and asks again before the cut text goes over the file.
TEST_F(LoadTextTest, LongLinesAreToldAndSavingOverThemAsks) {
  const std::string text = "short\r\n" + std::string(100, 'x') + "\r\n" + std::string(79, 'y') +
                           "\r\n" + std::string(80, 'z') + "\r\n";
  EXPECT_THROW(Load(text), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "2 lines are too long -- saving cuts them to 79: ENTER edits, ESC leaves it");
  EXPECT_EQ(Bells(), 1u);

  // Esc leaves the file as it is; Enter edits the cut text.
  Keys().Key(27);
  EXPECT_EQ(Load(text), LoadOutcome::kDeclined);
  Keys().Key(13);
  EXPECT_EQ(Load(text), LoadOutcome::kReady);
  EXPECT_EQ(LineAt(2), std::string(79, 'x'));
  EXPECT_EQ(LineAt(3), std::string(79, 'y'));
  EXPECT_EQ(LineAt(4), std::string(79, 'z'));
  EXPECT_EQ(Row(25), "");

  state.nameWithoutDrive = "TEXT.MNU";
  EXPECT_THROW(Keys().Type("y"); SaveText(state, platform), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "Long lines of TEXT.MNU were cut -- save over it?");
  EXPECT_EQ(test.ReadFile("TEXT.MNU"), text);
  // N asks for another name; an empty one saves nothing.
  Keys().Type("y").Type("n").Type("\r");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kNotSaved);
  EXPECT_EQ(test.ReadFile("TEXT.MNU"), text);
  Keys().Type("y").Type("n").Type("whole.mnu\r");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  EXPECT_EQ(test.ReadFile("TEXT.MNU"), text);
  EXPECT_EQ(test.ReadFile("WHOLE.MNU").size(), 7u + 3 * 81);
  // Y writes over it, once: the file has the cut lines from then on.
  Keys().Type("n").Type("text.mnu\r").Type("y");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  EXPECT_EQ(test.ReadFile("TEXT.MNU"), test.ReadFile("WHOLE.MNU"));
  Keys().Type("y");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);

  // A file without long lines asks nothing more.
  EXPECT_EQ(Load("short\r\n"), LoadOutcome::kReady);
  EXPECT_EQ(Bells(), 3u);
  Keys().Type("y");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  EXPECT_EQ(Load(std::string(79, 'y') + "\n"), LoadOutcome::kReady);
  // Lengths count characters: 79 of them in UTF-8 make a line that fits.
  std::string accents;
  for (int i = 0; i < 79; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(Load(accents + "\n"), LoadOutcome::kReady);
  EXPECT_EQ(Bells(), 3u);
  EXPECT_THROW(Load(accents + "\xC3\xA9\n"), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "1 line is too long -- saving cuts it to 79: ENTER edits, ESC leaves it");
}

// Another program writes the file while it is edited: saving over it asks
// first, no goes back to editing with nothing written, and the editor's own
// saves (and a file that has gone) ask nothing.
TEST_F(LoadTextTest, SavingOverAFileChangedOnDiskAsksFirst) {
  const std::string question = "TEXT.MNU changed on disk since it was read -- save over it?";
  ASSERT_EQ(Load("read\r\n"), LoadOutcome::kReady);
  state.nameWithoutDrive = "TEXT.MNU";
  state.lines[1] = "edited";
  test.WriteFile("TEXT.MNU", "theirs\r\n");
  EXPECT_THROW(Keys().Type("y"); SaveText(state, platform), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), question);
  Keys().Type("y").Type("n");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kRefused);
  EXPECT_EQ(test.ReadFile("TEXT.MNU"), "theirs\r\n");
  EXPECT_EQ(LineAt(1), "edited");
  Keys().Type("y").Type("y");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  EXPECT_EQ(test.ReadFile("TEXT.MNU"), "edited\r\n");
  // Saved by the editor itself, and saved again: no question.
  Keys().Type("y");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  EXPECT_TRUE(Keys().Empty());

  struct Case {
    const char* what;
    std::function<void()> change;
    bool asks;
  } cases[] = {
      {"another file put in its place", [&] { test.WriteFile("TEXT.MNU", "edited\r\n"); }, true},
      {"deleted", [&] { test.disk->Delete("TEXT.MNU"); }, false},
      {"saved under another name", [&] { state.fileName = "OTHER.MNU"; }, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load("read\r\n"), LoadOutcome::kReady) << c.what;
    c.change();
    Keys().Type("y").Type(c.asks ? "y" : "");
    EXPECT_EQ(SaveText(state, watched), SaveOutcome::kSaved) << c.what;
    EXPECT_TRUE(Keys().Empty()) << c.what;
    EXPECT_EQ(test.ReadFile(state.fileName.View()), "read\r\n") << c.what;
  }
  // A file made empty after "open it?" is the editor's own.
  state.fileName = "NEW.MNU";
  Keys().Type("y");
  ASSERT_EQ(LoadText(state, platform), LoadOutcome::kReady);
  state.lines[1] = "new";
  Keys().Type("y");
  EXPECT_EQ(SaveText(state, platform), SaveOutcome::kSaved);
  EXPECT_EQ(test.ReadFile("NEW.MNU"), "new\r\n");
}

TEST_F(LoadTextTest, MissingFileAsksToOpenIt) {
  state.fileName = "NEW.MNU";
  state.lines[3] = "left over";
  Keys().Type("y");
  EXPECT_EQ(LoadText(state, platform), LoadOutcome::kReady);
  EXPECT_TRUE(test.FileExists("NEW.MNU"));
  EXPECT_EQ(test.ReadFile("NEW.MNU"), "");
  EXPECT_EQ(LineAt(3), "");

  struct Case {
    uint8_t key;
    LoadOutcome outcome;
    bool screenCleared;
  };
  for (Case c :
       {Case{'n', LoadOutcome::kDeclined, true}, Case{13, LoadOutcome::kNotOpened, false},
        Case{27, LoadOutcome::kNotOpened, false}, Case{22, LoadOutcome::kNotOpened, false}}) {
    state.fileName = "OTHER.MNU";
    Keys().Key(c.key);
    EXPECT_EQ(LoadText(state, platform), c.outcome);
    EXPECT_EQ(Row(25).empty(), c.screenCleared) << int(c.key);
    EXPECT_FALSE(test.FileExists("OTHER.MNU"));
  }
  EXPECT_EQ(Row(25), "Cannot find OTHER.MNU -- open it?");
}

class SaveTextTest : public EditorTest {
 protected:
  void Save(std::string_view name = "TEXT.MNU") {
    state.fileName = Text<80>::Cut(name);
    state.nameWithoutDrive = Text<14>::Cut(name);
    SaveText(state, platform);
  }
};

TEST_F(SaveTextTest, WritesTheTextWithItsTrailingBlanksRule) {
  struct Case {
    std::vector<std::string> lines;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {{"A", "B"}, "A\r\nB\r\n"},
      {{"ONE", "TWO", "", "", "", "END"}, "ONE\r\nTWO\r\n\r\n\r\n\r\nEND\r\n"},
      {{"   ", "AB  "}, " \r\nAB\r\n"},
      {{"X", "", "AB  ", "CD  "}, "X\r\n\r\nAB  \r\nCD\r\n"},
      {{"", "", "AB"}, "\r\n\r\nAB\r\n"},
  };
  for (const Case& c : cases) {
    for (Line& line : state.lines) line.Clear();
    for (std::size_t i = 0; i < c.lines.size(); ++i) state.lines[i + 1] = Line::Cut(c.lines[i]);
    Keys().Type("y");
    Save();
    EXPECT_EQ(test.ReadFile("TEXT.MNU"), c.bytes);
  }
  // A run of empty lines goes out in one step with the line after it.
  EXPECT_EQ(Row(25), "Wait...1");

  // The blanks are taken off the buffer's lines too, as they were written.
  for (Line& line : state.lines) line.Clear();
  SetText({"AB  ", "", "CD  ", "   "});
  Keys().Type("y");
  Save();
  EXPECT_EQ(test.ReadFile("TEXT.MNU"), "AB\r\n\r\nCD  \r\n \r\n");
  EXPECT_EQ(LineAt(1), "AB");
  EXPECT_EQ(LineAt(3), "CD  ");
  EXPECT_EQ(LineAt(4), " ");
}

TEST_F(SaveTextTest, EmptyBufferDeletesTheFile) {
  test.WriteFile("TEXT.MNU", "old\r\n");
  Keys().Type("Y");
  Save();
  EXPECT_FALSE(test.FileExists("TEXT.MNU"));
}

TEST_F(SaveTextTest, DatFilesGetADupCopyByteForByte) {
  SetText({"PRICE 1", "PRICE 2"});
  state.lfLineEnds = true;
  Keys().Type("Y");
  Save("PRICES.DAT");
  EXPECT_EQ(test.ReadFile("PRICES.DAT"), "PRICE 1\nPRICE 2\n");
  EXPECT_EQ(test.ReadFile("PRICES.DUP"), test.ReadFile("PRICES.DAT"));

  Keys().Type("Y");
  Save("MENU.MNU");
  EXPECT_FALSE(test.FileExists("MENU.MUP"));
  EXPECT_FALSE(test.FileExists("MENU.DUP"));
}

TEST_F(SaveTextTest, TallyFileIsSavedWithoutTheQuestion) {
  SetText({"7"});
  Save("X--TALLY.XTF");  // no keys: a question would run out of them
  EXPECT_EQ(test.ReadFile("X--TALLY.XTF"), "7\r\n");
}

TEST_F(SaveTextTest, AnsweringNAsksForAnotherName) {
  SetText({"TEXT"});
  EXPECT_THROW(Save("MENU.MNU"), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "Save as MENU.MNU?");
  EXPECT_EQ(CursorColumn(), 19);
  Keys().Type("n");
  EXPECT_THROW(Save("MENU.MNU"), ScriptedKeyboard::OutOfKeys);
  EXPECT_EQ(Row(25), "Name of file to which text is to be saved:");
  EXPECT_EQ(CursorColumn(), 44);

  Keys().Type("n").Type("new.mnu\r");
  Save("MENU.MNU");
  EXPECT_EQ(state.fileName, "NEW.MNU");
  EXPECT_EQ(test.ReadFile("NEW.MNU"), "TEXT\r\n");
  EXPECT_FALSE(test.FileExists("MENU.MNU"));

  // The name is typed in letters even in graphics mode.
  state.graphicsMode = true;
  Keys().Type("n").Type("abc.mnu\r");
  Save("MENU.MNU");
  EXPECT_EQ(state.fileName, "ABC.MNU");
  EXPECT_TRUE(state.graphicsMode);
  state.graphicsMode = false;

  // An empty name saves nothing.
  Keys().Type("n\r");
  Save("MENU.MNU");
  EXPECT_EQ(state.lastKey, 'N');
  EXPECT_FALSE(test.FileExists("MENU.MNU"));
}

TEST_F(SaveTextTest, LineEndsRoundTrip) {
  test.WriteFile("RUN.SH", "echo one\necho two\n");
  state.fileName = "RUN.SH";
  ASSERT_EQ(LoadText(state, platform), LoadOutcome::kReady);
  state.lines[3] = "echo three";
  Keys().Type("Y");
  Save("RUN.SH");
  EXPECT_EQ(test.ReadFile("RUN.SH"), "echo one\necho two\necho three\n");

  test.WriteFile("DOS.MNU", "one\r\ntwo\r\n");
  state.fileName = "DOS.MNU";
  ASSERT_EQ(LoadText(state, platform), LoadOutcome::kReady);
  Keys().Type("Y");
  Save("DOS.MNU");
  EXPECT_EQ(test.ReadFile("DOS.MNU"), "one\r\ntwo\r\n");
}

// A blank at the end of a UTF-8 line that combining marks stand on is a
// character of the line: the save keeps it with its marks (the longer fuzz
// runs found it dropped).
TEST_F(SaveTextTest, ABlankThatShowsMarksIsNoTrailingBlank) {
  for (const char* text : {"word \xcc\x81\r\n", "\x11Y\x08  \xcd\xaf\r\n", "a \xcc\x81  \r\n"}) {
    test.WriteFile("MARKS.TXT", text);
    state.fileName = "MARKS.TXT";
    ASSERT_EQ(LoadText(state, platform), LoadOutcome::kReady) << text;
    Keys().Type("Y");
    Save("MARKS.TXT");
    std::string kept(text);
    if (kept.ends_with("  \r\n")) kept.replace(kept.size() - 4, 2, "");  // only plain blanks go
    EXPECT_EQ(test.ReadFile("MARKS.TXT"), kept) << text;
  }
}

// Files that fail every write after the first `allowed` bytes.
class FailingFiles : public Files {
 public:
  FailingFiles(Files& real, std::size_t allowed) : real_(real), allowed_(allowed) {}
  int Open(std::string_view name, OpenMode mode, FileHandle& handle) override {
    return real_.Open(name, mode, handle);
  }
  int Create(std::string_view name, FileHandle& handle) override {
    return real_.Create(name, handle);
  }
  int CreateReplacement(std::string_view name, FileHandle& handle) override {
    return real_.CreateReplacement(name, handle);
  }
  void AbandonReplacement(FileHandle handle) override { real_.AbandonReplacement(handle); }
  int Read(FileHandle handle, std::span<uint8_t> buffer, std::size_t& count) override {
    return real_.Read(handle, buffer, count);
  }
  int Write(FileHandle handle, std::span<const uint8_t> data) override {
    std::size_t part = std::min(data.size(), allowed_);
    allowed_ -= part;
    if (part > 0) real_.Write(handle, data.subspan(0, part));
    return part < data.size() ? 39 : 0;  // the disk is full
  }
  int Seek(FileHandle handle, int64_t offset, SeekFrom from, int64_t& position) override {
    return real_.Seek(handle, offset, from, position);
  }
  int Close(FileHandle handle) override { return real_.Close(handle); }
  int Delete(std::string_view name) override { return real_.Delete(name); }

 private:
  Files& real_;
  std::size_t allowed_;
};

TEST_F(SaveTextTest, AFailedSaveIsRefusedAndTheOldFileStaysWhole) {
  test.WriteFile("MENU.MNU", "old text\r\n");
  FailingFiles failing(*test.disk, 5);
  Platform broken{test.memory, test.screen, test.keyboard,     watchingClock, failing,
                  *test.disk,  *test.disk,  *test.interpreter, test.process};
  SetText({"new text that does not fit"});
  state.fileName = "MENU.MNU";
  state.nameWithoutDrive = "MENU.MNU";
  Keys().Type("Y ");
  EXPECT_EQ(SaveText(state, broken), SaveOutcome::kRefused);
  EXPECT_EQ(watchingClock.shown.back(), "MENU.MNU cannot be written -- the disk is full");
  EXPECT_EQ(Bells(), 1u);
  EXPECT_EQ(test.ReadFile("MENU.MNU"), "old text\r\n");
  EXPECT_EQ(LineAt(1), "new text that does not fit");
  // Nothing is left behind beside it.
  int entries = 0;
  FoundFile found;
  for (int r = test.disk->FindFirst("*.*", 0x06, found); r == 0; r = test.disk->FindNext(found))
    ++entries;
  EXPECT_EQ(entries, 1);

  // A name in a directory that does not exist is refused the same way.
  Keys().Type("N").Type("nodir\\new.txt\r ");
  EXPECT_EQ(SaveText(state, watched), SaveOutcome::kRefused);
  EXPECT_EQ(watchingClock.shown.back(), "NODIR\\NEW.TXT cannot be written");
}

TEST_F(SaveTextTest, RescueCopyAfterALostTerminal) {
  SetText({"kept  ", "", "work"});
  state.fileName = "MENU.MNU";
  state.fullScreen = true;
  state.currentLine = 2;
  state.editLine = "typed";  // the line being edited counts too
  SaveRescueCopy(state, platform);
  EXPECT_EQ(test.ReadFile("MENU.MNU.SAV"), "kept\r\ntyped\r\nwork\r\n");
  EXPECT_FALSE(test.FileExists("MENU.MNU"));

  // At the file prompt there is nothing to keep.
  state.fileName.Clear();
  state.choosingFile = true;
  SaveRescueCopy(state, platform);
  EXPECT_FALSE(test.FileExists(".SAV"));
}

TEST_F(SaveTextTest, AFatalErrorKeepsTheTextInTheRescueCopy) {
  KeepTextOnFatalError(state, platform);
  SetText({"work", "to keep"});
  // A name given after "Save as " N, in a directory that does not exist.
  state.fileName = "NODIR\\NEW.TXT";
  EXPECT_THROW(platform.process.RuntimeError(30, "test"), ProgramEnded);
  EXPECT_EQ(test.ReadFile("TAVIKED.SAV"), "work\r\nto keep\r\n");
}

TEST_F(SaveTextTest, ANormalEndWritesNoRescueCopy) {
  KeepTextOnFatalError(state, platform);
  SetText({"work"});
  state.fileName = "MENU.MNU";
  EXPECT_THROW(platform.process.Exit(0), ProgramEnded);
  EXPECT_FALSE(test.FileExists("MENU.MNU.SAV"));
  KeepTextOnFatalError(state, platform);  // the end ran the exit steps
  EXPECT_THROW(platform.process.RuntimeError(5, "test"), ProgramEnded);
  EXPECT_EQ(test.ReadFile("MENU.MNU.SAV"), "work\r\n");
}

}  // namespace
}  // namespace tavik::editor
