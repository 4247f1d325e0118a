// Help mode's host fed its events on a fake terminal and a fake program, over
// the Linux machine with the resident manager installed on it and a pop-up
// bound to Alt-N: which keys raise the pop-up and which reach the program,
// when the pop-up starts (a program waiting for a key, the timer, the
// screen mid-sequence), and what the terminal is sent around it.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/linux_machine.h"
#include "platform/linux/shell_host.h"
#include "platform/renderer.h"
#include "platform/testing/screen_oracle.h"
#include "platform/testing/test_process.h"
#include "runtime/resident/host_events.h"
#include "runtime/resident/popup.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {
namespace {

using Clock = ShellHost::Clock;

class FakeTerminal : public HostTerminal {
 public:
  void Send(std::string_view bytes) override { sent += bytes; }
  TerminalSize CurrentSize() const override { return size; }
  bool HasAlternateScreen() const override { return alternateScreen; }
  const RenderOptions& Rendering() const override { return rendering; }
  void BeginPopup() override { sent += "<pop-up>"; }
  PopupTrace EndPopup() override {
    sent += "</pop-up>";
    // The pop-up drew over the first three cells of row 2.
    PopupTrace trace;
    trace.columns = size.columns;
    trace.touched.assign(static_cast<std::size_t>(size.columns * size.rows), 0);
    for (int column = 0; column < 3; ++column)
      trace.touched[static_cast<std::size_t>(size.columns + column)] = 1;
    return trace;
  }
  void AddInput(std::string_view bytes) override { popupKeys += bytes; }

  std::string sent;
  std::string popupKeys;
  TerminalSize size;
  bool alternateScreen = true;
  RenderOptions rendering;
};

class FakeProgram : public HostedProgram {
 public:
  void Write(std::string& typed) override {
    keys += typed;
    typed.clear();
  }
  void Resize(int rows, int columns) override {
    size = std::to_string(columns) + "x" + std::to_string(rows);
  }
  bool WaitsForKey() override { return waitsForKey; }

  std::string keys;
  std::string size;
  bool waitsForKey = true;
};

class HelpModeHostTest : public ::testing::Test {
 protected:
  HelpModeHostTest() : machine(memory), host(machine, terminal, memory, Link()) {
    InitPcMemory(memory, false);
    InitResidentManager(manager, machine, process);
    FarAddress routine = machine.PlaceHandler([this](Registers&) {
      ++popups;
      terminalDuringPopup = terminal.sent;
      // What the pop-up does while it shows: the program's screen stays as it was.
      if (duringPopup) duringPopup();
    });
    FarAddress stack = machine.ReserveData(256).Plus(254);
    EXPECT_TRUE(InstallPopup(manager, 0x0831, routine, stack, true));
    EnablePopups(manager);
    host.Begin(program);
    terminal.sent.clear();
  }

  HostLink Link() {
    HostLink link;
    link.requestPending = [this] { return RequestPending(manager); };
    link.tick = [this] { TimerTick(machine); };
    link.offerKeyWait = [this] { OfferKeyWait(manager, machine); };
    link.setScreenBusy = [this](bool busy) { SetVideoBusy(manager, busy); };
    link.resident = [this] { return manager.initialised; };
    return link;
  }

  // Time passing in ticks, as the host's loop tells it.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) {
      now += std::chrono::milliseconds(55);
      host.TimePassed(now);
    }
  }

  PcMemory memory;
  LinuxMachine machine;
  TestProcess process;
  ResidentManager manager;
  FakeTerminal terminal;
  FakeProgram program;
  ShellHost host;
  Clock::time_point now = Clock::now();
  int popups = 0;
  std::string terminalDuringPopup;
  std::function<void()> duringPopup;
};

TEST_F(HelpModeHostTest, AltNIsEscAndNInOneReadEscThenNInTwoReadsReachTheProgram) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::string program;  // what the program gets
    int popups;
  } cases[] = {
      {"Esc then n, two reads", {"\x1b", "n"}, "\x1bn", 0},
      {"Esc n, one read", {"\x1bn"}, "", 1},
      {"Esc n inside a paste", {"\x1b[200~a\x1bnb\x1b[201~"}, "\x1b[200~a\x1bnb\x1b[201~", 0},
      {"Alt-Ctrl-N", {"\x1b\x0e"}, "\x1b\x0e", 0},
      {"a lone Esc", {"\x1b"}, "\x1b", 0},
  };
  for (const Case& c : cases) {
    program.keys.clear();
    int before = popups;
    for (const std::string& read : c.reads) host.Typed(read, now);
    Ticks(2);
    EXPECT_EQ(program.keys, c.program) << c.what;
    EXPECT_EQ(popups - before, c.popups) << c.what;
  }
}

TEST_F(HelpModeHostTest, APopupStartsAtOnceOverAProgramWaitingForAKeyElseAtTheFirstTick) {
  // Waiting for a key: the keyboard poll serves the request at once.
  host.Typed("\x1bn", now);
  EXPECT_EQ(popups, 1);
  // Working: the first tick does.
  program.waitsForKey = false;
  host.Typed("\x1bn", now);
  EXPECT_EQ(popups, 2);  // the tick at once
  // Mid-sequence on the terminal: no tick may start it until the sequence ends.
  host.ProgramOutput("\x1b[1;3");
  host.Typed("\x1bn", now);
  Ticks(5);
  EXPECT_EQ(popups, 2);
  host.ProgramOutput("1mred");
  Ticks(1);
  EXPECT_EQ(popups, 3);
}

TEST_F(HelpModeHostTest, KeysTypedAfterTheHotkeyBelongToThePopup) {
  host.Typed("ab\x1bnxy", now);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(program.keys, "ab");
  EXPECT_EQ(terminal.popupKeys, "xy");
}

TEST_F(HelpModeHostTest, OverAShellThePopupTakesTheAlternateScreenAndLeavesIt) {
  host.ProgramOutput("\x1b[2mdim prompt$ ");
  host.Typed("\x1bn", now);
  ASSERT_EQ(popups, 1);
  // The pop-up's screen is the terminal's alternate one, the shell's screen
  // painted there as its backdrop; leaving it is all the end sends but the modes.
  EXPECT_NE(terminalDuringPopup.find("\x1b[?1047h"), std::string::npos) << terminalDuringPopup;
  EXPECT_NE(terminalDuringPopup.find("dim prompt$"), std::string::npos);
  std::string end = terminal.sent.substr(terminal.sent.find("</pop-up>"));
  EXPECT_NE(end.find("\x1b[?1047l"), std::string::npos) << end;
  EXPECT_EQ(end.find("dim prompt"), std::string::npos) << "no repaint: " << end;
}

TEST_F(HelpModeHostTest, OverAFullScreenProgramOnlyTheCellsDrawnOverArePaintedAgain) {
  host.ProgramOutput("\x1b[?1049h\x1b[2J\x1b[1;1Hrow one\r\nROW TWO is long\r\nrow three");
  host.Typed("\x1bn", now);
  ASSERT_EQ(popups, 1);
  EXPECT_EQ(terminalDuringPopup.find("\x1b[?1047h"), std::string::npos);
  std::string end = terminal.sent.substr(terminal.sent.find("</pop-up>"));
  EXPECT_NE(end.find("\x1b[2;1HROW"), std::string::npos) << end;
  EXPECT_EQ(end.find("row one"), std::string::npos) << end;
  EXPECT_EQ(end.find("is long"), std::string::npos) << end;
}

// The pop-up reads the program's screen with its characters in any script:
// each row of the PC's screen reads as the program wrote it.
TEST_F(HelpModeHostTest, ThePopupSeesTheProgramsCharactersInAnyScript) {
  const std::string rows[] = {"\u0421\u044a\u0435\u0448\u044c \u0436\u0435",
                              "\u65e5\u672c\u8a9e: \u4e2d\u6587", "cafe\u0301 To\u0304kyo\u0304"};
  host.ProgramOutput("\x1b[H\x1b[2J" + rows[0] + "\r\n" + rows[1] + "\r\n" + rows[2]);
  std::vector<std::string> seen;
  duringPopup = [&] {
    for (int row = 1; row <= 3; ++row) seen.push_back(RowAsText(memory, row, 80, {}));
  };
  host.Typed("\x1bn", now);
  ASSERT_EQ(popups, 1);
  EXPECT_EQ(seen, std::vector<std::string>(std::begin(rows), std::end(rows)));
}

// After a pop-up the terminal's last character is the pop-up's: a repeat
// the program sends then writes nothing there, nor in the host's record.
TEST_F(HelpModeHostTest, ARepeatAfterAPopupWritesNothing) {
  host.ProgramOutput("\x1b[?1049h\x1b[Hab");
  host.Typed("\x1bn", now);
  ASSERT_EQ(popups, 1);
  host.ProgramOutput("\x1b[3b!");
  terminal.sent.clear();
  host.Resized(true);  // back from a stop: the screen painted again from the record
  EXPECT_NE(terminal.sent.find("ab!"), std::string::npos) << terminal.sent;
  EXPECT_EQ(terminal.sent.find("abb"), std::string::npos) << terminal.sent;
}

TEST_F(HelpModeHostTest, AResizeDuringThePopupReachesTheProgramAfterIt) {
  duringPopup = [this] {
    terminal.size = {30, 100};
    host.Resized(false);
    EXPECT_EQ(program.size, "");
  };
  host.Typed("\x1bn", now);
  ASSERT_EQ(popups, 1);
  EXPECT_EQ(program.size, "100x30");
}

// The starting screen stays above the shell's first prompt: the PC's
// ordinary text shows in the terminal's own colours (a light terminal shows
// no black block), any other colour as the PC has it, and it is written as
// the terminal takes frames (here: no back-colour erase).
TEST_F(HelpModeHostTest, TheStartingScreenIsInTheTerminalsOwnColoursAndWays) {
  const std::string banner = "TAVIK banner";
  for (std::size_t i = 0; i < 4000; i += 2) {
    memory.video[i] = ' ';
    memory.video[i + 1] = 0x07;
  }
  for (std::size_t i = 0; i < banner.size(); ++i)
    memory.video[i * 2] = static_cast<uint8_t>(banner[i]);
  memory.video[160 * 2] = 'B';  // row 3, column 1: bright white on blue
  memory.video[160 * 2 + 1] = 0x1F;
  FakeTerminal plain;
  plain.rendering.eraseInBackground = false;
  ShellHost starting(machine, plain, memory, Link());
  starting.Begin(program);
  TerminalProfile profile;
  profile.backColourErase = false;
  ScreenOracle oracle(80, 25, profile);
  oracle.Feed(plain.sent);
  ShownCell own;
  own.glyph = U'T';
  EXPECT_EQ(oracle.At(1, 1), own) << EscapedBytes(plain.sent);
  ShownCell blank;  // known: erased or written in the terminal's own colours
  EXPECT_EQ(oracle.At(1, 40), blank);
  EXPECT_EQ(oracle.At(20, 10), blank);
  ShownCell blue;
  blue.glyph = U'B';
  blue.foreground = 15;
  blue.background = 4;
  EXPECT_EQ(oracle.At(3, 1), blue);
}

TEST_F(HelpModeHostTest, AfterAltXUnloadsTheCopyBytesOnlyPass) {
  duringPopup = [this] { EXPECT_TRUE(TryUnload(manager, machine)); };
  host.Typed("\x1bn", now);
  ASSERT_EQ(popups, 1);
  terminal.sent.clear();
  host.Typed("\x1bn", now);
  Ticks(2);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(program.keys, "\x1bn");
  EXPECT_FALSE(host.Resident());
  host.ProgramOutput("\x1b[1;3");
  EXPECT_EQ(terminal.sent, "\x1b[1;3");
}

}  // namespace
}  // namespace tavik::runtime
