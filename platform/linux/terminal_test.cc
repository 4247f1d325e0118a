// The terminal front end on a pseudo-terminal: the test holds the terminal's
// side, types at the front end and reads what it sends.
#include "platform/linux/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/renderer.h"
#include "platform/text_screen.h"

namespace tavik {
namespace {

// The tests hold the master side of a pseudo-terminal and give the slave side to the front end as
// both input and output, so Type() feeds it keys and Output() collects what it drew. The screen
// and the front end share memory_: text written through screen_ reaches the terminal only when
// terminal_ sends a frame.
class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest() {
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 25;
    // The size is 80 x 25 so that the whole PC screen fits; a test that needs a smaller terminal
    // resizes it later.
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    InitPcMemory(memory_, false);
    screen_.Start();
    TerminalOptions options;
    options.inputFd = slave_;
    options.outputFd = slave_;
    // Start() is left to each test, since some set options or replace this object first.
    terminal_ = std::make_unique<Terminal>(memory_, options);
  }
  ~TerminalTest() override {
    // The front end goes before the descriptors close, so whatever its destructor does still meets
    // an open terminal.
    terminal_.reset();
    close(master_);
    close(slave_);
  }

  // Everything the front end has sent so far.
  std::string Output() {
    std::string bytes;
    char buffer[8192];
    struct pollfd fd = {master_, POLLIN, 0};
    // Reading ends after 100 ms of silence, so an empty result means nothing was sent in that
    // time. What is read is gone: a bare call to Output() discards earlier bytes so that the next
    // call sees only new ones.
    while (poll(&fd, 1, 100) > 0) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  struct termios Mode() {
    struct termios mode {};
    tcgetattr(slave_, &mode);
    return mode;
  }
  // The count is in bytes, not keystrokes: an extended key such as Up takes two reads, 0 and then
  // its scan code. ReadKey() waits, so asking for more than was typed would hang the test.
  std::string ReadKeys(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys.push_back(static_cast<char>(terminal_->ReadKey()));
    return keys;
  }

  int master_ = -1, slave_ = -1;
  // Declared before screen_ and terminal_, which both refer to it: members are built in this order
  // and destroyed in reverse.
  PcMemory memory_;
  TextScreen screen_{memory_};
  std::unique_ptr<Terminal> terminal_;
};

TEST_F(TerminalTest, RawModeWhileRunningAndTheOldModeAfter) {
  struct termios before = Mode();
  ASSERT_TRUE(terminal_->Start());
  struct termios raw = Mode();
  // With ISIG off Ctrl-C arrives as a byte rather than a signal; with IXON off, below, so do
  // Ctrl-S and Ctrl-Q, and without ICRNL Enter stays a carriage return.
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(Output(), "");  // nothing until the first wait
  EXPECT_FALSE(terminal_->WaitForKey(1));
  std::string first = Output();
  EXPECT_TRUE(first.starts_with("\x1b[?1049h")) << first;  // the alternate screen
  EXPECT_NE(first.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("\x1b[?2004h"), std::string::npos);  // pastes marked
  // Alt and Meta as Esc before the key, the terminal's own settings saved first.
  EXPECT_NE(first.find("\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h"), std::string::npos);

  terminal_->Restore();
  struct termios after = Mode();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  std::string last = Output();
  EXPECT_NE(last.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(last.find("\x1b[?2004l"), std::string::npos);
  EXPECT_NE(last.find("\x1b[?1036r\x1b[?1039r"), std::string::npos);
  // Leaving the alternate screen has to come last, or the remaining codes would act on the user's
  // own screen.
  EXPECT_TRUE(last.ends_with("\x1b[?1049l")) << last;  // the user's screen back
  terminal_->Restore();                                // a second time does nothing
  EXPECT_EQ(Output(), "");
}

TEST_F(TerminalTest, RefusedBeforeAnyWaitTheScreenGoesToStandardError) {
  ASSERT_TRUE(terminal_->Start());
  screen_.WriteLine("MENU.MNU not present");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  int savedError = dup(2);
  // Descriptor 2 points into the pipe only while Restore() runs, and is put back before anything
  // is checked.
  dup2(pipeFds[1], 2);
  terminal_->Restore();
  dup2(savedError, 2);
  close(savedError);
  // The last write end must be closed before the read: had nothing been written, read() would then
  // return 0 instead of blocking.
  close(pipeFds[1]);
  char buffer[256];
  ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
  close(pipeFds[0]);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "MENU.MNU not present\n");
  EXPECT_EQ(Output(), "");  // the terminal untouched
}

TEST_F(TerminalTest, TerminalsThatCannotMoveTheCursorAreRefused) {
  TerminalOptions options;
  options.inputFd = slave_;
  options.outputFd = slave_;
  options.capabilities.name = "dumb";
  options.capabilities.canMoveCursor = false;
  Terminal dumb(memory_, options);
  EXPECT_FALSE(dumb.Start());
  EXPECT_EQ(
      dumb.StartRefusal(),
      "this terminal (TERM=dumb) cannot move its cursor: a full-screen program cannot run on it");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The cursor capability is put back so that the pipe as output is the only reason left to
  // refuse.
  options.capabilities.canMoveCursor = true;
  options.outputFd = pipeFds[1];
  Terminal intoAFile(memory_, options);
  EXPECT_FALSE(intoAFile.Start());
  EXPECT_EQ(intoAFile.StartRefusal(), "standard output is not a terminal");
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_EQ(Output(), "");
}

TEST_F(TerminalTest, KeysArriveAsPcKeys) {
  ASSERT_TRUE(terminal_->Start());
  Output();
  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z, Ctrl-\ are characters; Up is 0 and its scan code.
  Type("\x03\x13\x11\x1a\x1c\x1b[A\x7f\r");
  // Ten typed bytes give nine: five control characters, two for Up (three bytes typed), then DEL
  // as backspace and the carriage return. The explicit length keeps the string from ending at the
  // 0 inside it.
  EXPECT_EQ(ReadKeys(9), std::string("\x03\x13\x11\x1a\x1c\0\x48\b\r", 9));
  // A lone Esc is read once the terminal stays quiet.
  Type("\x1b");
  EXPECT_EQ(terminal_->ReadKey(), 0x1B);
  EXPECT_FALSE(terminal_->KeyPressed());
  Type("\x1bx");
  EXPECT_TRUE(terminal_->WaitForKey(5000));
  // Esc and x arriving together make one key, Alt-X, read as 0 and scan code 0x2D.
  EXPECT_EQ(ReadKeys(2), std::string("\0\x2d", 2));
  EXPECT_EQ(memory_.Bios(kBiosShiftState), kShiftAlt);
}

TEST_F(TerminalTest, ACharacterWithoutAGlyphRingsTheBellAndTypesNothing) {
  ASSERT_TRUE(terminal_->Start());
  terminal_->Present();
  Output();
  Type("\xe2\x82\xac");  // €
  // The character yields no key at all, so the wait runs out its 50 ms and returns false.
  EXPECT_FALSE(terminal_->WaitForKey(50));
  EXPECT_EQ(Output(), "\a");
  Type("\xc3\xa9");  // é is in the code page
  EXPECT_EQ(terminal_->ReadKey(), 0x82);
  EXPECT_EQ(Output(), "");
}

TEST_F(TerminalTest, UnderALatin1LocaleGlyphsGoInLatin1AndTypedBytesAreRead) {
  TerminalOptions options;
  options.inputFd = slave_;
  options.outputFd = slave_;
  options.glyphs = GlyphTableOf("ISO-8859-1");
  options.typed = TypedTableOf("ISO-8859-1");
  terminal_ = std::make_unique<Terminal>(memory_, options);
  ASSERT_TRUE(terminal_->Start());
  screen_.Write("Caf\x82 \xc9\xcd\xbb");  // Café ╔═╗
  terminal_->Present();
  std::string frame = Output();
  // Byte 0x82 goes out as Latin-1 0xE9; the box-drawing bytes, which Latin-1 lacks, become the
  // look-alikes + and =.
  EXPECT_NE(frame.find("Caf\xe9 +=+"), std::string::npos) << frame;
  Type("\xe9");  // é typed in Latin-1
  EXPECT_EQ(terminal_->ReadKey(), 0x82);
}

TEST_F(TerminalTest, EveryWaitShowsTheScreenFirst) {
  ASSERT_TRUE(terminal_->Start());
  terminal_->TakeOverScreen();
  Output();
  screen_.GotoXY(1, 5);
  screen_.Write("Saving...");
  ++memory_.bellCount;
  EXPECT_FALSE(terminal_->WaitForKey(1));
  std::string frame = Output();
  EXPECT_NE(frame.find("Saving..."), std::string::npos) << frame;
  // Position 0 means the bell is sent ahead of the frame's text.
  EXPECT_EQ(frame.find('\a'), 0u);
  // Nothing changed: a wait sends nothing.
  EXPECT_FALSE(terminal_->WaitForKey(1));
  EXPECT_EQ(Output(), "");
  uint64_t bytes = terminal_->BytesWritten();
  screen_.Write("!");
  terminal_->Sleep(1);
  EXPECT_EQ(Output(), "!");
  // The cursor already stands right after the last text, so one new character costs exactly one
  // byte, with no move or colour code.
  EXPECT_EQ(terminal_->BytesWritten(), bytes + 1);
  // Long work that only polls the keyboard still shows its progress.
  screen_.Write("?");
  // 35 ms is past the 30 ms gap between frames, so KeyPressed() may send one.
  usleep(35 * 1000);
  EXPECT_FALSE(terminal_->KeyPressed());
  EXPECT_EQ(Output(), "?");
}

TEST_F(TerminalTest, ChildRunsOnTheNormalScreenAndThePauseStaysThereUntilTheScreenComesBack) {
  struct termios before = Mode();
  ASSERT_TRUE(terminal_->Start());
  screen_.Write("Menu");
  terminal_->Present();
  Output();
  screen_.ClearWindow();
  terminal_->Suspend();
  EXPECT_TRUE(Output().ends_with("\x1b[?1049l"));
  EXPECT_EQ(Mode().c_lflag, before.c_lflag);
  terminal_->Resume();
  screen_.GotoXY(1, 25);
  screen_.Write("To continue, press a key");
  terminal_->Present();
  std::string pause = Output();
  EXPECT_EQ(pause.find("\x1b[?1049h"), std::string::npos) << pause;
  // The pause text stands on row 25 of the PC screen, yet goes out on a fresh line after the
  // child's output, not at a cursor position.
  EXPECT_NE(pause.find("\r\n\x1b[mTo continue, press a key"), std::string::npos) << pause;
  Type("x");
  EXPECT_EQ(terminal_->ReadKey(), 'x');
  EXPECT_EQ(Output(), "");
  // The program draws its screen again: it goes on the alternate screen.
  screen_.ClearWindow();
  screen_.Write("Menu again");
  terminal_->Present();
  std::string back = Output();
  // The line break ends the pause line on the normal screen before the switch.
  EXPECT_TRUE(back.starts_with("\r\n\x1b[?1049h")) << back;
  EXPECT_NE(back.find("Menu again"), std::string::npos);
}

TEST_F(TerminalTest, WithoutTheAlternateScreenTheChildsOutputStays) {
  struct termios before = Mode();
  terminal_->SetAlternateScreen(false);
  ASSERT_TRUE(terminal_->Start());
  terminal_->TakeOverScreen();
  screen_.GotoXY(3, 7);
  terminal_->Suspend();
  std::string handoff = Output();
  // GotoXY takes column then row, the terminal's code row then column: (3, 7) becomes 7;3.
  EXPECT_TRUE(handoff.ends_with("\x1b[7;3H")) << handoff;
  EXPECT_EQ(Mode().c_lflag, before.c_lflag);
  terminal_->Resume();
  EXPECT_EQ(Mode().c_lflag & ICANON, 0u);
  Output();
  // Only what the program writes after the child is painted.
  screen_.GotoXY(1, 1);
  screen_.Write("Z");
  terminal_->Present();
  std::string after = Output();
  EXPECT_NE(after.find('Z'), std::string::npos);
  EXPECT_EQ(after.find("\x1b[2J"), std::string::npos) << after;
  // Forty bytes leave room for a cursor move, a colour and the letter, but not for one repainted
  // row of 80.
  EXPECT_LT(after.size(), 40u) << after;
}

TEST_F(TerminalTest, HangupIsServedAtTheNextWait) {
  ASSERT_TRUE(terminal_->Start());
  terminal_->TakeOverScreen();
  int served = 0;
  // This replaces the default handler, which would end the test process by the signal.
  terminal_->SetHangupHandler([&served](int signal) { served = signal; });
  raise(SIGTERM);
  EXPECT_EQ(served, 0);  // not inside the signal handler
  terminal_->WaitForKey(1);
  EXPECT_EQ(served, SIGTERM);
  raise(SIGHUP);
  terminal_->KeyPressed();
  EXPECT_EQ(served, SIGHUP);
  // Ctrl-C and Ctrl-\ from outside end the program too, and so are served
  // the same way: the editor keeps its text first.
  for (int signal : {SIGINT, SIGQUIT, SIGUSR1}) {
    served = 0;
    raise(signal);
    EXPECT_EQ(served, 0);
    // A pending signal is served here too, not only in the waits.
    terminal_->PresentIfDue();
    EXPECT_EQ(served, signal);
  }
}

TEST_F(TerminalTest, SmallTerminalShowsAWindowATinyOneAHintAndGrowingRepaints) {
  ASSERT_TRUE(terminal_->Start());
  terminal_->TakeOverScreen();
  // The cursor is put on the bottom row, so a ten-row window has to show row 25 on its last row.
  screen_.GotoXY(1, 25);
  screen_.Write("Password:");
  Output();
  struct winsize small {};
  small.ws_col = 40;
  small.ws_row = 10;
  ioctl(master_, TIOCSWINSZ, &small);
  // The pseudo-terminal is not this process's controlling terminal, so the resize alone would not
  // signal it.
  raise(SIGWINCH);
  terminal_->WaitForKey(1);
  std::string window = Output();
  // Reached by a move to row 10, or by CR LF from row 9.
  EXPECT_TRUE(window.find("\x1b[10HPassword:") != std::string::npos ||
              window.find("\r\nPassword:") != std::string::npos)
      << window;
  EXPECT_EQ(window.find("Make this"), std::string::npos);
  small.ws_col = 8;
  small.ws_row = 2;
  ioctl(master_, TIOCSWINSZ, &small);
  raise(SIGWINCH);
  terminal_->WaitForKey(1);
  // Eight columns hold only the first eight characters of the hint.
  EXPECT_NE(Output().find(std::string(kTooSmallHint).substr(0, 8)), std::string::npos);
  struct winsize big {};
  big.ws_col = 80;
  big.ws_row = 25;
  ioctl(master_, TIOCSWINSZ, &big);
  raise(SIGWINCH);
  terminal_->WaitForKey(1);
  std::string repaint = Output();
  EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(repaint.find(kTooSmallHint), std::string::npos);
}

}  // namespace
}  // namespace tavik
