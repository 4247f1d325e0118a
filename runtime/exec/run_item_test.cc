// Running items: the interpreter's path and tail, the directory of the run,
// the parameter, the pause rule and refused runs; device items; Alt-D.
#include "runtime/exec/run_item.h"

#include "platform/dos_error.h"
#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

// Runs items and typed commands against a recording interpreter, then checks the request it was
// handed, the directory of the run, the screen and the log. Run queues one blank behind whatever
// keys are already waiting: a pause eats it, so an empty keyboard afterwards means that RunItem
// paused. When it did not, the blank is still there, and a test that loops over such items has to
// drop it before the next one. LastRun needs at least one recorded run.
class RunItemTest : public RuntimeFixture {
 protected:
  // Runs a ">" item as written; true when it paused (it then read one key).
  bool Run(std::string_view item) {
    state.selectedCommand = ItemText::Cut(item);
    state.selectedText = ItemText::Cut(item);
    pc.keyboard.Type(" ");
    RunItem(state, platform);
    return pc.keyboard.Empty();
  }
  const RecordingInterpreter::Run& LastRun() { return pc.interpreter->Runs().back(); }
};

TEST_F(RunItemTest, PathTailAndPauseRule) {
  struct RunCase {
    std::string item;
    std::string tail;
    bool pauses;
  } cases[] = {
      {">WP.EXE", "/C WP.EXE", false},
      {">DIR", "/C DIR", true},
      {">LABEL)", "/C LABEL)", false},
      {">ls -l", "/C ls -l", true},
      {">tar xf all.tgz", "/C tar xf all.tgz", false},
      {">", "/C ", true},
  };
  // "all.tgz" has its dot fourth from the end and so counts as an extension. The lone ">" leaves
  // an empty command, which is still run and pauses.
  for (const RunCase& c : cases) {
    EXPECT_EQ(Run(c.item), c.pauses) << c.item;
    EXPECT_EQ(LastRun().request.program, "C:\\COMMAND.COM");
    EXPECT_EQ(LastRun().request.tail, c.tail);
    EXPECT_TRUE(LastRun().request.arguments.empty());
    EXPECT_EQ(LastRun().directory, "C:\\") << "run from callerDirectory";
    EXPECT_TRUE(state.redrawMenu);
    // A blank left by an item without a pause would make the next one look as if it had not paused
    // either.
    DropKeys();
  }
  state.commandDisk = 'D';
  Run(">WP.EXE");
  EXPECT_EQ(LastRun().request.program, "D:\\COMMAND.COM");
}

TEST_F(RunItemTest, TheItemsOwnDirectory) {
  pc.MakeDirectory("UTIL");
  pc.MakeDirectory("WORK/UTIL");
  pc.MakeDirectory("WORK/SUB");
  ASSERT_EQ(platform.directories.ChangeDirectory("\\WORK"), 0);
  // Unlike the home directory C:\, so the cases show which of the two a relative item starts from.
  state.callerDirectory = "C:\\WORK";
  struct DirectoryCase {
    std::string item;
    std::string directory;
    std::string tail;
  } cases[] = {
      {">\\UTIL\\LIST.COM", "C:\\UTIL", "/C LIST.COM"},
      {">UTIL\\LIST.COM", "C:\\WORK\\UTIL", "/C LIST.COM"},
      {">\\LIST.COM", "C:\\WORK", "/C LIST.COM"},
      {">SUB\\", "C:\\WORK", "/C SUB\\"},
      {">C:\\UTIL\\Tool a\\b", "C:\\UTIL\\Tool a", "/C b"},
  };
  pc.MakeDirectory("UTIL/Tool a");
  // "\LIST.COM" has nothing before its backslash and stays in WORK, a final backslash as in "SUB\"
  // splits nothing, and a blank inside a directory name is kept.
  for (const DirectoryCase& c : cases) {
    Run(c.item);
    EXPECT_EQ(LastRun().directory, c.directory) << c.item;
    EXPECT_EQ(LastRun().request.tail, c.tail) << c.item;
    EXPECT_EQ(platform.directories.CurrentDirectoryText(), "C:\\") << "home again afterwards";
    DropKeys();
  }
}

TEST_F(RunItemTest, TheParameterIsAskedAndHandedOnAsSeparateWords) {
  // The answer never joins the command text: its words go to the interpreter
  // apart from it, so a ";" in them ends no command and starts none.
  struct ParameterCase {
    std::string item, answer, tail;
    std::vector<std::string> words;
    std::string logged;
  } cases[] = {
      {">ARC ?", "A: *.*   x;rm", "/C ARC  ", {"A:", "*.*", "x;rm"}, "EXEC: ARC  A: *.*   x;rm"},
      {">echo got ?",
       "x; touch PWNED",
       "/C echo got  ",
       {"x;", "touch", "PWNED"},
       "EXEC: echo got  x; touch PWNED"},
  };
  state.userLog = true;
  for (const ParameterCase& c : cases) {
    // The answer goes in before the blank of Run: the prompt reads up to the Enter, and the blank
    // is left for the pause.
    pc.keyboard.Type(c.answer + "\r");
    EXPECT_TRUE(Run(c.item)) << "a parameter item always pauses";
    // The two blanks at the end are the one before the "?" and the one that replaced it.
    EXPECT_EQ(LastRun().request.tail, c.tail);
    EXPECT_EQ(LastRun().request.arguments, c.words);
    std::string log = pc.ReadFile("TAVIK.LOG");
    // The log holds the answer as typed, with its three blanks, not the separated words.
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

TEST_F(RunItemTest, ARefusedRunOrDirectoryIsReportedAndPaused) {
  pc.interpreter->SetResult(dos::kFileNotFound);
  // WP.EXE would not pause after a good run; only the error makes it wait.
  EXPECT_TRUE(Run(">WP.EXE")) << "the error stays readable";
  EXPECT_EQ(Row(1), "Error 2");
  // Back to success, so that the "Error 3" below can only come from the directory change.
  pc.interpreter->SetResult(0);

  std::size_t runs = pc.interpreter->Runs().size();
  EXPECT_EQ(ExitCodeOf([&] { EXPECT_TRUE(Run(">\\MISSING\\WP.EXE")); }), -1) << "not fatal";
  // LastRun would still show the earlier run, so the count is compared instead.
  EXPECT_EQ(pc.interpreter->Runs().size(), runs) << "nothing ran";
  EXPECT_EQ(Row(1), "Error 3");
  EXPECT_EQ(Row(25), "To continue with TAVIK, press a key...");
  EXPECT_EQ(platform.directories.CurrentDirectoryText(), "C:\\");
}

TEST_F(RunItemTest, DeviceTexts) {
  // The old content is longer than the new, so any part of it that survived would show in the
  // comparison.
  pc.WriteFile("OUT.TXT", "what an earlier item sent, longer");
  state.selectedText = "AB<CD>OUT.TXT";
  SendToDevice(state, platform);
  EXPECT_EQ(pc.ReadFile("OUT.TXT"), "AB\r\nCD");

  // The "~" waits one second and sends nothing; the "<" after it sends CR LF, so the document
  // begins with a line end.
  state.selectedText = "~<FORM FEED>PRN";
  SendToDevice(state, platform);
  EXPECT_EQ(pc.clock.Delays(), (std::vector<int>{1000}));
  EXPECT_EQ(pc.printer.Documents().back(), "\r\nFORM FEED");
  // A device text may be printer control codes: its bytes go as written.
  state.selectedText = ItemText::Cut(std::string("\x1B") + "(\xC9\x82>PRN");
  SendToDevice(state, platform);
  EXPECT_EQ(pc.printer.Documents().back(), "\x1B(\xC9\x82");

  // The only ">" is at position 0, so SendToDevice returns before it creates a file.
  state.selectedText = ">NOTHING.TXT";
  SendToDevice(state, platform);
  EXPECT_FALSE(pc.FileExists("NOTHING.TXT")) << "no '>' after the first character";
  state.selectedText = "X>NO\\SUCH\\DIR";
  SendToDevice(state, platform);  // errors are ignored
}

TEST_F(RunItemTest, DosCommandRunsAsTypedAndDriveChangesGoBack) {
  pc.MakeDirectory("GAMES");
  state.userLog = true;
  // Stands in for the directory change a real cd would make; without it there would be nothing to
  // go back from.
  pc.interpreter->SetAction(
      [&](const ExecRequest&) { platform.directories.ChangeDirectory("\\GAMES"); });
  // The blank after the Enter ends the pause that follows the command.
  pc.keyboard.Type("cd\\games\r ");
  AskDosCommand(state, platform);
  EXPECT_EQ(LastRun().request.tail, "/C cd\\games");
  EXPECT_EQ(platform.directories.CurrentDirectoryText(), "C:\\") << "callerDirectory again";
  EXPECT_EQ(pc.memory.bellCount, 1u);
  EXPECT_EQ(state.keyCode, kKeyEnter);
  EXPECT_NE(pc.ReadFile("TAVIK.LOG").find("DOS command: cd\\games"), std::string::npos);

  pc.interpreter->SetAction({});
  platform.screen.WriteDirect(1, 1, "menu stays", 7);
  // Esc alone gives an empty answer: no run, no pause, and keyCode keeps the Esc instead of
  // becoming Enter.
  pc.keyboard.Type("\x1b");
  std::size_t runs = pc.interpreter->Runs().size();
  AskDosCommand(state, platform);
  EXPECT_EQ(pc.interpreter->Runs().size(), runs);
  EXPECT_EQ(state.keyCode, kKeyEsc);
  EXPECT_EQ(Row(1), "menu stays") << "an empty answer clears nothing";
}

}  // namespace
}  // namespace tavik::runtime
