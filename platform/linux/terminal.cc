// The terminal front end on Linux: raw mode, frames from the renderer, keys
// from the decoder, resize and hangup served at the next wait, and the
// terminal put back on every way out, a crash included.
#include "platform/linux/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/linux/crash_rescue.h"
#include "platform/linux/frame_log.h"
#include "platform/renderer.h"
#include "platform/viewport.h"

namespace tavik {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto kFrameInterval = std::chrono::milliseconds(30);
// Several bells in one frame sound as a few, not as a long buzz.
constexpr uint32_t kMostBellsPerFrame = 3;

// Pastes marked, so they stay text; xterm's Alt and Meta as Esc before the
// key instead of an 8-bit character (which would type a letter such as "ø"
// for Alt-X), the terminal's own settings of both saved first.
constexpr std::string_view kInputModesOn =
    "\x1b[?2004h\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h";
// Paste marking off, Alt and Meta as the terminal had them.
constexpr std::string_view kInputModesOff = "\x1b[?2004l\x1b[?1036r\x1b[?1039r";
// After a child, at most this many rows written mean a pause message (shown
// on the normal screen under the child's output); more are the program's own
// screen drawn again.
constexpr int kMostPauseRows = 4;
// The last screen row that shows a character; 0 when the screen is blank.
int LastUsedRow(const PcMemory& memory) {
  for (int row = kScreenRows; row > 0; --row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint8_t c = memory.CharacterAt(row, column);
      if (c != ' ' && c != 0x00 && c != 0xFF) return row;
    }
  return 0;
}

// Where the cursor goes when the screen stays on the terminal at the end: just
// below what the screen shows, so that a short message stays whole; only a
// full screen scrolls.
std::string CursorBelow(int lastUsedRow, int terminalRows) {
  int rows = std::min(terminalRows, kScreenRows);
  if (lastUsedRow >= rows) return "\x1b[" + std::to_string(rows) + "H\r\n";
  return "\x1b[" + std::to_string(lastUsedRow + 1) + "H";
}

// What the signal handlers may touch. Only one terminal is started at a time.
struct SignalShared {
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t hangup = 0;  // the signal number
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t rawActive = 0;    // the terminal is in raw mode
  volatile sig_atomic_t screenTaken = 0;  // the modes are set and the screen drawn on
  // What puts the terminal back after the screen was taken over.
  const char* volatile exitBytes = nullptr;
  volatile std::size_t exitLength = 0;
  int wakeWrite = -1;
  int inputFd = 0;
  int outputFd = 1;
  struct termios original {};
};
SignalShared g_signals;

void Wake() {
  if (g_signals.wakeWrite >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_signals.wakeWrite, &byte, 1);
  }
}

// Async-signal-safe: puts the terminal back without touching anything else.
void RestoreFromSignal() {
  if (!g_signals.rawActive) return;
  g_signals.rawActive = 0;
  if (g_signals.screenTaken && g_signals.exitBytes != nullptr) {
    [[maybe_unused]] ssize_t n =
        write(g_signals.outputFd, g_signals.exitBytes, g_signals.exitLength);
  }
  tcsetattr(g_signals.inputFd, TCSADRAIN, &g_signals.original);
}

void OnResize(int) {
  g_signals.resized = 1;
  Wake();
}

void OnHangup(int signal) {
  g_signals.hangup = signal;
  Wake();
}

void OnContinue(int) {
  g_signals.continued = 1;
  Wake();
}

// Crash signals: put the terminal back, keep what the program named to keep
// (the editor's text), then let the signal do what it does by default.
void OnFatal(int signal) {
  RestoreFromSignal();
  RescueAfterCrash();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

// A write to a pipe nobody reads, or past the file size limit: the write
// fails with its error and the program answers it as any other failed write.
void OnFailedWrite(int) {}

// A stop from outside (kill -TSTP): normal mode while stopped. The stop is
// taken here, and on the continue the handler is armed again: a Ctrl-Z
// ignored meanwhile (a child has the terminal) stays ignored.
void OnStop(int) {
  int saved = errno;
  RestoreFromSignal();
  g_signals.continued = 1;
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stopped here until continued
  signal(SIGTSTP, OnStop);
  errno = saved;
}

void AtExit() { RestoreFromSignal(); }

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kFailedWriteSignals[] = {SIGPIPE, SIGXFSZ};
// Every other signal whose default ends a program, all from outside (in raw
// mode no key sends one): served as a hangup at the next wait or long-work
// step, so that the editor can keep its text first.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGXCPU, SIGPWR,  SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGSYS,  SIGTRAP, SIGSTKFLT};

void Install(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// The ending signals with the real-time ones, each given `handler`.
void InstallForEndingSignals(void (*handler)(int)) {
  for (int signal : kEndingSignals) Install(signal, handler);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Install(signal, handler);
}

}  // namespace

struct Terminal::State {
  State(PcMemory& m, const TerminalOptions& o) : memory(m), options(o) {}

  PcMemory& memory;
  TerminalOptions options;
  RenderOptions renderOptions;
  TerminalModel model;
  Viewport viewport;
  KeyDecoder decoder;
  std::deque<uint8_t> keys;       // PC key bytes ready to be read
  std::deque<WideChar> keysWide;  // beside each, the character a stand-in stands for
  WideChar lastWide;              // of the key read last
  std::function<void(int)> hangupHandler;
  std::string refusal;

  bool started = false;
  bool suspended = false;
  bool hosted = false;   // help mode's host owns the terminal
  bool inPopup = false;  // and a pop-up draws on it now
  std::function<void(bool continued)> resizedHandler;
  bool gone = false;         // the terminal hung up: no more keys will come
  bool taken = false;        // the screen has been taken over
  bool inAlternate = false;  // the terminal shows its alternate screen
  // Back from a child on the normal screen, showing there the rows the
  // program writes (its pause message) until a key is read.
  bool afterChild = false;
  std::array<uint8_t, kScreenRows> rowsWrittenAfterChild{};
  std::vector<std::string> pauseLines;  // the lines shown under the child's output
  bool pauseStarted = false;            // a line has been begun under it
  std::string exitBytes;
  struct termios original {};
  int wakeRead = -1;
  int wakeWrite = -1;
  uint32_t bellsRung = 0;
  SteadyClock::time_point lastFrame{};
  SteadyClock::time_point lastInput{};
  uint64_t bytesWritten = 0;
  int suspendedColumns = 0, suspendedRows = 0;
  std::unique_ptr<FrameLog> frameLog;  // for tests: what was sent and meant

  void Write(std::string_view bytes);
  void ReadTerminalSize();
  void EnterRawMode();
  void TakeOver();
  void SetExitBytes();
  bool AlternateWanted() const {
    return options.alternateScreen && !options.capabilities.enterAlternateScreen.empty();
  }
  CellGrid View();
  std::string Bells();
  void Present();
  void PresentAfterChild();
  void EndAfterChild();
  std::string TextOfRow(int row) const;
  void ServeSignals();
  void CollectKeys();
  bool PollOnce(int timeout, std::vector<Terminal::HostWatch>* watches,
                const std::function<void(std::string_view)>* typed);
  bool ReadInput(const std::function<void(std::string_view)>* typed);
  void Wait(int milliseconds, bool untilKey);
  PopupTrace popupTrace;
  int popupPaintedColumns = 0;  // the terminal's width as the pop-up began
  // The terminal has shown the screen all through a wait: the work that
  // follows sends its first frame only when it has taken a frame's time, so
  // a key answered at once costs one frame, not a half-drawn one first.
  void WokenUp() { lastFrame = SteadyClock::now(); }
};

void Terminal::State::Write(std::string_view bytes) {
  // One write() per frame; the loop only finishes a write the kernel cut short.
  while (!bytes.empty()) {
    ssize_t n = write(options.outputFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd out = {options.outputFd, POLLOUT, 0};
      poll(&out, 1, -1);
      continue;
    }
    if (n <= 0) {
      frameLog.reset();  // what follows reaches no terminal
      return;            // the terminal has gone: nothing more to show
    }
    bytesWritten += static_cast<uint64_t>(n);
    if (frameLog) frameLog->Bytes(bytes.substr(0, static_cast<std::size_t>(n)));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Terminal::State::ReadTerminalSize() {
  struct winsize size {};
  if (ioctl(options.outputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    model.columns = size.ws_col;
    model.rows = size.ws_row;
  }
  if (frameLog) frameLog->Size(model.columns, model.rows);
}

void Terminal::State::EnterRawMode() {
  struct termios raw = original;
  // No signals, no flow control, no translation: Ctrl-C, Ctrl-S, Ctrl-Q,
  // Ctrl-Z and Ctrl-\ reach the program as characters.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(options.inputFd, TCSADRAIN, &raw);
  g_signals.rawActive = 1;
}

// What puts the terminal back from where it stands now; kept where the
// signal handlers find it.
void Terminal::State::SetExitBytes() {
  exitBytes = "\x1b[m\x1b[?25h";
  exitBytes += kInputModesOff;
  if (inAlternate) {
    exitBytes += options.capabilities.leaveAlternateScreen;
  } else if (afterChild) {
    exitBytes += "\r\n";
  } else {
    exitBytes += "\x1b[" + std::to_string(std::min(model.rows, kScreenRows)) + "H\r\n";
  }
  g_signals.exitLength = 0;
  g_signals.exitBytes = exitBytes.data();
  g_signals.exitLength = exitBytes.size();
}

// The modes, the alternate screen and a full first frame: done at the first
// wait, and again after a stop from outside.
void Terminal::State::TakeOver() {
  if (!started || suspended) return;
  std::string bytes;
  if (AlternateWanted() && !afterChild) {
    bytes += options.capabilities.enterAlternateScreen;
    inAlternate = true;
  }
  bytes += kInputModesOn;
  Write(bytes);
  taken = true;
  SetExitBytes();
  g_signals.screenTaken = 1;
  ForgetTerminal(model);
}

CellGrid Terminal::State::View() {
  CellGrid screen = GridOfScreen(memory);
  FollowCursor(viewport, screen, model.columns, model.rows, memory.cellWritten);
  memory.shownRows = viewport.whole ? kScreenRows : viewport.rows;
  return ViewOf(screen, viewport);
}

std::string Terminal::State::Bells() {
  if (memory.bellCount == bellsRung) return {};
  uint32_t bells = memory.bellCount - bellsRung;
  bellsRung = memory.bellCount;
  return std::string(bells < kMostBellsPerFrame ? bells : kMostBellsPerFrame, '\a');
}

void Terminal::State::Present() {
  if (!started || suspended || !taken || (hosted && !inPopup)) return;
  if (afterChild) {
    PresentAfterChild();
    if (afterChild) return;
  }
  std::string frame = Bells();
  CellGrid view = View();
  ForgetOverwritten(model, ViewOfFlags(memory.cellWritten, viewport));
  memory.cellWritten.fill(0);
  if (inPopup) {
    // The cells a pop-up's frame sends are marked in model.sent, in the
    // frame's grid (the terminal's top-left cells); a frame that painted the
    // terminal afresh (after a resize) touched all of it.
    bool known = model.painted;
    std::size_t cells = model.cells.size();
    int rows = model.paintedRows;
    frame += RenderFrame(view, model, renderOptions);
    if (!known || cells != model.cells.size() || rows != model.paintedRows ||
        popupPaintedColumns != model.paintedColumns)
      popupTrace.all = true;
    popupTrace.columns = view.columns;
  } else {
    frame += RenderFrame(view, model, renderOptions);
  }
  Write(frame);
  if (frameLog) frameLog->Frame(view, model);
  lastFrame = SteadyClock::now();
}

// A screen row as a line of text, without its trailing blanks.
std::string Terminal::State::TextOfRow(int row) const {
  return RowAsText(memory, row, model.columns, renderOptions);
}

// On the normal screen after a child: the rows the program has written since
// (an error line, its pause message) as lines under the child's output,
// written anew where they change. Many rows written are the program's own
// screen coming back: then the alternate screen is taken again.
void Terminal::State::PresentAfterChild() {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      if (memory.cellWritten[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)])
        rowsWrittenAfterChild[static_cast<std::size_t>(row - 1)] = 1;
  int written = 0;
  for (uint8_t flag : rowsWrittenAfterChild) written += flag;
  if (written > kMostPauseRows) {
    EndAfterChild();
    return;
  }
  memory.cellWritten.fill(0);
  std::vector<std::string> lines;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!rowsWrittenAfterChild[static_cast<std::size_t>(row - 1)]) continue;
    std::string text = TextOfRow(row);
    if (!text.empty()) lines.push_back(std::move(text));
  }
  std::string frame = Bells();
  if (lines != pauseLines) {
    if (!pauseStarted) {
      frame += "\r\n";  // a line between the child's output and the message, as on the PC
      pauseStarted = true;
    } else {
      frame += '\r';
      if (pauseLines.size() > 1) frame += "\x1b[" + std::to_string(pauseLines.size() - 1) + "A";
      frame += "\x1b[J";
    }
    frame += "\x1b[m";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) frame += "\r\n";
      frame += lines[i];
    }
    pauseLines = std::move(lines);
  }
  Write(frame);
  lastFrame = SteadyClock::now();
}

void Terminal::State::EndAfterChild() {
  if (!afterChild) return;
  afterChild = false;
  std::string bytes = pauseLines.empty() ? "" : "\r\n";
  pauseLines.clear();
  pauseStarted = false;
  if (AlternateWanted()) {
    bytes += options.capabilities.enterAlternateScreen;
    inAlternate = true;
  }
  Write(bytes);
  SetExitBytes();
  // The cells written after the child are painted with everything else.
  memory.cellWritten.fill(0);
  ForgetTerminal(model);
}

void Terminal::State::ServeSignals() {
  if (!started) return;
  if (g_signals.continued && !suspended) {
    // Back from a stop: raw mode again, and the terminal may show anything.
    g_signals.continued = 0;
    if (frameLog) frameLog->Forget();
    EnterRawMode();
    if (hosted) {
      // The host paints its program's screen again itself.
      if (resizedHandler) resizedHandler(true);
    } else if (taken) {
      inAlternate = false;
      afterChild = false;
      pauseLines.clear();
      pauseStarted = false;
      TakeOver();
    }
    g_signals.resized = 1;
  }
  if (g_signals.resized) {
    g_signals.resized = 0;
    if (hosted) {
      // The host resizes its program's terminal after the pop-up; the
      // pop-up itself is drawn again whole at the new size.
      if (resizedHandler) resizedHandler(false);
      if (inPopup) {
        ReadTerminalSize();
        ForgetTerminal(model);
        Present();
      }
    } else {
      ReadTerminalSize();
      // Even at the size it had, the terminal may have been smaller meanwhile
      // and lost what lay outside: everything is painted again.
      ForgetTerminal(model);
      Present();
    }
  }
  if (int signal = g_signals.hangup) {
    g_signals.hangup = 0;
    if (hangupHandler) {
      hangupHandler(signal);
    } else {
      RestoreFromSignal();
      Install(signal, SIG_DFL);
      raise(signal);
    }
  }
}

void Terminal::State::CollectKeys() {
  while (auto key = decoder.NextKey()) {
    keys.push_back(key->character);
    keysWide.push_back(key->wide);
    if (key->character == 0) {
      keys.push_back(key->scanCode);
      keysWide.emplace_back();
    }
  }
  memory.SetBios(kBiosShiftState, decoder.ShiftState());
  // A typed character the screen has no glyph for is refused with the bell, at once.
  if (uint32_t refused = decoder.TakeRefusedCharacters()) {
    memory.bellCount += refused;
    Present();
  }
}

// One round of the wait, the only place that waits on the terminal: up to
// `timeout` ms (forever when negative) for the terminal's input, a signal,
// and the host's descriptors when given. Input goes to `typed` as bytes when
// given, else to the key decoder. False when poll itself failed.
bool Terminal::State::PollOnce(int timeout, std::vector<Terminal::HostWatch>* watches,
                               const std::function<void(std::string_view)>* typed) {
  std::vector<struct pollfd> fds = {{options.inputFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
  if (watches) {
    for (const Terminal::HostWatch& watch : *watches) fds.push_back({watch.fd, watch.events, 0});
  }
  int ready = poll(fds.data(), fds.size(), timeout);
  if (ready < 0 && errno != EINTR) return false;
  if (ready <= 0) return true;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (read(wakeRead, drain, sizeof drain) > 0) {
    }
    ServeSignals();
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    if (!ReadInput(typed)) {
      // The terminal has gone: served as a hangup, once.
      gone = true;
      if (g_signals.hangup == 0) g_signals.hangup = SIGHUP;
      ServeSignals();
      return true;
    }
  }
  if (watches) {
    for (std::size_t i = 0; i < watches->size(); ++i) {
      short revents = fds[i + 2].revents;
      if (revents != 0 && (*watches)[i].ready) (*watches)[i].ready(revents);
    }
  }
  return true;
}

// Reads what the terminal has sent; false when it has gone.
bool Terminal::State::ReadInput(const std::function<void(std::string_view)>* typed) {
  uint8_t buffer[4096];
  ssize_t n = read(options.inputFd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  if (typed) {
    (*typed)(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n)));
    return true;
  }
  for (ssize_t i = 0; i < n; ++i) {
    if (options.typed && buffer[i] >= 0x80) {
      // Typed in the locale's character set: the decoder reads UTF-8.
      for (char c : (*options.typed)[buffer[i]]) decoder.Add(static_cast<uint8_t>(c));
    } else {
      decoder.Add(buffer[i]);
    }
  }
  decoder.EndOfRead();
  lastInput = SteadyClock::now();
  CollectKeys();
  return true;
}

// Sleeps in poll() for up to `milliseconds` (forever when negative), reading
// input as it comes; with `untilKey` it returns as soon as a key is ready.
void Terminal::State::Wait(int milliseconds, bool untilKey) {
  auto deadline =
      SteadyClock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  while (true) {
    ServeSignals();
    if (untilKey && !keys.empty()) return;
    if (gone) return;
    int timeout = -1;
    if (milliseconds >= 0) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    if (decoder.Pending()) {
      // A lone Esc becomes the Esc key once the terminal has been quiet long enough.
      auto quiet =
          std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - lastInput);
      int escapeLeft = kEscapeTimeoutMs - static_cast<int>(quiet.count());
      if (escapeLeft <= 0) {
        decoder.Timeout(static_cast<int>(quiet.count()));
        CollectKeys();
        continue;
      }
      // Past the deadline of a real wait, the Esc is still given its time.
      if (timeout < 0 || escapeLeft < timeout || (timeout == 0 && milliseconds > 0)) {
        timeout = escapeLeft;
      }
    }
    if (!PollOnce(timeout, nullptr, nullptr)) return;
    if (gone) return;
    if (untilKey && !keys.empty()) return;
    if (milliseconds >= 0 && SteadyClock::now() >= deadline && !decoder.Pending()) return;
    if (milliseconds == 0) return;
  }
}

Terminal::Terminal(PcMemory& memory, const TerminalOptions& options)
    : state_(std::make_unique<State>(memory, options)) {
  State& s = *state_;
  s.renderOptions.blinkingTopBit = options.blinkingTopBit;
  s.renderOptions.colours = options.monochrome || options.colours <= 0 ? ColourDepth::kMonochrome
                            : options.colours <= 8                     ? ColourDepth::kEight
                                                                       : ColourDepth::kSixteen;
  s.renderOptions.foregroundCodes = options.capabilities.foreground;
  s.renderOptions.backgroundCodes = options.capabilities.background;
  s.renderOptions.glyphs = options.glyphs.get();
  s.renderOptions.wideInLocale = options.wideInLocale;
  s.renderOptions.eraseInBackground = options.capabilities.erasesInBackground;
  s.renderOptions.scrollRegions = options.capabilities.scrollsRegions;
  s.frameLog = FrameLog::FromEnvironment(s.renderOptions);
}

Terminal::~Terminal() {
  Restore();
  if (state_->wakeRead >= 0) close(state_->wakeRead);
  if (state_->wakeWrite >= 0) close(state_->wakeWrite);
  if (g_signals.wakeWrite == state_->wakeWrite) g_signals.wakeWrite = -1;
}

TerminalOptions Terminal::OptionsFromEnvironment() {
  TerminalOptions options;
  const char* noColour = std::getenv("NO_COLOR");
  options.monochrome = noColour != nullptr && noColour[0] != '\0';
  const char* blink = std::getenv("TAVIK_BLINK");
  options.blinkingTopBit = blink != nullptr && std::string_view(blink) == "1";
  const char* term = std::getenv("TERM");
  options.capabilities = CapabilitiesOf(term);
  if (options.capabilities.entryFound) {
    options.colours = options.capabilities.colours;
  } else {
    // No entry: the terminals known to have only eight colours by their names.
    std::string_view name = term ? term : "";
    if (name == "linux" || name == "ansi" || name == "cons25" || name.starts_with("vt") ||
        name == "xterm-color") {
      options.colours = 8;
    }
  }
  if (const char* colours = std::getenv("TAVIK_COLOURS")) {
    std::string_view value = colours;
    if (value == "8") options.colours = 8;
    if (value == "16") options.colours = 16;
  }
  options.glyphs = GlyphTableOfTerminal();
  options.wideInLocale = WideInLocaleOfTerminal();
  options.typed = TypedTableOfLocale();
  return options;
}

bool Terminal::Start() {
  State& s = *state_;
  if (s.started) return true;
  s.refusal.clear();
  if (!isatty(s.options.inputFd) || tcgetattr(s.options.inputFd, &s.original) != 0) {
    s.refusal = "standard input is not a terminal";
    return false;
  }
  if (!isatty(s.options.outputFd)) {
    s.refusal = "standard output is not a terminal";
    return false;
  }
  if (!s.options.capabilities.canMoveCursor) {
    const std::string& name = s.options.capabilities.name;
    s.refusal = "this terminal (TERM=" + (name.empty() ? std::string("not set") : name) +
                ") cannot move its cursor: a full-screen program cannot run on it";
    return false;
  }
  int wake[2];
  if (pipe(wake) == 0) {
    s.wakeRead = wake[0];
    s.wakeWrite = wake[1];
    for (int fd : wake) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  g_signals.original = s.original;
  g_signals.inputFd = s.options.inputFd;
  g_signals.outputFd = s.options.outputFd;
  g_signals.wakeWrite = s.wakeWrite;
  g_signals.resized = 0;
  g_signals.hangup = 0;
  g_signals.continued = 0;
  g_signals.screenTaken = 0;
  Install(SIGWINCH, OnResize);
  InstallForEndingSignals(OnHangup);
  Install(SIGCONT, OnContinue);
  Install(SIGTSTP, OnStop);
  for (int signal : kFatalSignals) Install(signal, OnFatal);
  // Caught rather than ignored: a program started from here gets them back
  // with their default handling.
  for (int signal : kFailedWriteSignals) Install(signal, OnFailedWrite, SA_RESTART);
  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    std::atexit(AtExit);
    atExitInstalled = true;
  }
  s.EnterRawMode();
  s.started = true;
  s.taken = false;
  s.ReadTerminalSize();
  s.bellsRung = s.memory.bellCount;
  return true;
}

const std::string& Terminal::StartRefusal() const { return state_->refusal; }

void Terminal::TakeOverScreen() {
  State& s = *state_;
  if (!s.taken) s.TakeOver();
}

void Terminal::SetAlternateScreen(bool alternate) {
  State& s = *state_;
  if (s.options.alternateScreen == alternate) return;
  s.options.alternateScreen = alternate;
  if (!s.taken || s.suspended || s.afterChild) return;
  if (s.AlternateWanted() && !s.inAlternate) {
    s.Write(s.options.capabilities.enterAlternateScreen);
    s.inAlternate = true;
  } else if (!alternate && s.inAlternate) {
    s.Write(s.options.capabilities.leaveAlternateScreen);
    s.inAlternate = false;
  } else {
    return;
  }
  s.SetExitBytes();
  ForgetTerminal(s.model);
}

// A program that ends before its screen was ever shown (a refusal at start)
// has its screen's text written out instead, row by row.
static void WriteScreenText(const PcMemory& memory, const RenderOptions& options, int fd) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; ++row)
    rows.push_back(RowAsText(memory, row, kScreenColumns, options));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::string message;
  for (std::size_t i = first; i < rows.size(); ++i) message += rows[i] + "\n";
  std::string_view bytes = message;
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Terminal::Restore(int unshownScreenFd) {
  State& s = *state_;
  if (!s.started) return;
  if (s.hosted) {
    // The hosted program's screen stays as it left it.
    tcsetattr(s.options.inputFd, TCSADRAIN, &s.original);
  } else if (!s.suspended) {
    if (s.taken) {
      s.Present();
      if (!s.inAlternate && !s.afterChild) {
        // The screen stays on the terminal: the cursor goes just below what it
        // shows, so that a short message stays whole.
        s.exitBytes = "\x1b[m\x1b[?25h";
        s.exitBytes += kInputModesOff;
        // The hint of a tiny terminal goes with the program.
        if (s.viewport.whole && (s.model.rows < kScreenRows || s.model.columns < kScreenColumns))
          s.exitBytes += "\x1b[" + std::to_string(s.model.rows) + "H\x1b[2K";
        s.exitBytes += CursorBelow(LastUsedRow(s.memory), s.model.rows);
      }
      g_signals.screenTaken = 0;
      s.Write(s.exitBytes);
      tcsetattr(s.options.inputFd, TCSADRAIN, &s.original);
    } else {
      tcsetattr(s.options.inputFd, TCSADRAIN, &s.original);
      WriteScreenText(s.memory, s.renderOptions, unshownScreenFd);
    }
  }
  g_signals.rawActive = 0;
  g_signals.screenTaken = 0;
  for (int signal : {SIGWINCH, SIGCONT, SIGTSTP}) Install(signal, SIG_DFL);
  InstallForEndingSignals(SIG_DFL);
  for (int signal : kFatalSignals) Install(signal, SIG_DFL);
  s.started = false;
  s.suspended = false;
  s.taken = false;
  s.inAlternate = false;
  s.afterChild = false;
}

void Terminal::Present() {
  TakeOverScreen();
  state_->Present();
}

void Terminal::PresentIfDue() {
  State& s = *state_;
  s.ServeSignals();
  if (SteadyClock::now() - s.lastFrame >= kFrameInterval) s.Present();
}

void Terminal::Sleep(int milliseconds) {
  State& s = *state_;
  TakeOverScreen();
  s.Present();
  if (!s.started) {
    if (milliseconds > 0) usleep(static_cast<useconds_t>(milliseconds) * 1000);
    return;
  }
  s.Wait(milliseconds < 0 ? 0 : milliseconds, false);
  s.WokenUp();
}

void Terminal::SetHangupHandler(std::function<void(int signal)> handler) {
  state_->hangupHandler = std::move(handler);
}

bool Terminal::KeyPressed() {
  State& s = *state_;
  if (!s.keys.empty()) return true;
  TakeOverScreen();
  PresentIfDue();
  if (s.started) s.Wait(0, true);
  return !s.keys.empty();
}

uint8_t Terminal::ReadKey() {
  State& s = *state_;
  if (s.keys.empty()) {
    TakeOverScreen();
    s.Present();
    while (s.keys.empty()) {
      if (!s.started || s.gone) return 0x1B;  // no terminal: nothing more will come
      s.Wait(-1, true);
    }
    s.WokenUp();
  }
  uint8_t key = s.keys.front();
  s.keys.pop_front();
  s.lastWide = s.keysWide.empty() ? WideChar{} : s.keysWide.front();
  if (!s.keysWide.empty()) s.keysWide.pop_front();
  return key;
}

void Terminal::TakeAnyCharacter(bool on) { state_->decoder.TakeAnyCharacter(on); }
WideChar Terminal::TypedWide() const { return state_->lastWide; }

bool Terminal::WaitForKey(int milliseconds) {
  State& s = *state_;
  if (!s.keys.empty()) return true;
  TakeOverScreen();
  s.Present();
  if (s.started) {
    s.Wait(milliseconds < 0 ? 0 : milliseconds, true);
    if (milliseconds > 0) s.WokenUp();
  }
  return !s.keys.empty();
}

void Terminal::Suspend() {
  State& s = *state_;
  if (!s.started || s.suspended) return;
  if (s.taken) {
    s.Present();
    std::string bytes = "\x1b[m\x1b[?25h";
    bytes += kInputModesOff;
    if (s.inAlternate) {
      // The child runs on the user's own screen, as a shell escape does.
      bytes += s.options.capabilities.leaveAlternateScreen;
      s.inAlternate = false;
    } else if (s.afterChild) {
      if (!s.pauseLines.empty()) bytes += "\r\n";
    } else {
      // The cursor where the screen's cursor stands; the child prints over the screen.
      CellGrid view = s.View();
      bytes +=
          "\x1b[" + std::to_string(view.cursorRow) + ";" + std::to_string(view.cursorColumn) + "H";
    }
    s.Write(bytes);
  }
  if (s.frameLog) s.frameLog->Forget();  // the child writes on the screen shown now
  tcsetattr(s.options.inputFd, TCSADRAIN, &s.original);
  g_signals.rawActive = 0;
  s.suspended = true;
  s.suspendedColumns = s.model.columns;
  s.suspendedRows = s.model.rows;
}

void Terminal::Resume() {
  State& s = *state_;
  if (!s.started || !s.suspended) return;
  s.suspended = false;
  s.EnterRawMode();
  g_signals.continued = 0;
  s.ReadTerminalSize();
  if (!s.taken) return;
  s.Write(kInputModesOn);
  if (s.AlternateWanted()) {
    // The program's lines after the child stand under its output until a key.
    s.afterChild = true;
    s.rowsWrittenAfterChild.fill(0);
    s.pauseLines.clear();
    s.pauseStarted = false;
    s.SetExitBytes();
  } else if (s.model.columns == s.suspendedColumns && s.model.rows == s.suspendedRows) {
    // What the child printed stays; only what the program writes next is painted.
    AssumeShown(s.View(), s.model, s.renderOptions);
  } else {
    ForgetTerminal(s.model);
  }
  s.lastFrame = SteadyClock::now();
}

void Terminal::HandOver(std::function<void(bool continued)> resized) {
  State& s = *state_;
  s.Present();
  // The host draws the screen on the terminal's normal screen itself; the
  // front end takes nothing over, and on a crash only the mode goes back.
  s.hosted = true;
  s.taken = true;
  s.inAlternate = false;
  g_signals.screenTaken = 0;
  s.resizedHandler = std::move(resized);
}

void Terminal::BeginPopup() {
  State& s = *state_;
  s.inPopup = true;
  // The program's saved cursor and scroll region are its own: frames touch neither.
  s.renderOptions.useSavedCursor = false;
  s.renderOptions.scrollRegions = false;
  s.ReadTerminalSize();
  AssumeShown(s.View(), s.model, s.renderOptions);
  // Cells the program wrote in colours of its own: any frame that sends
  // one again, even unchanged, has drawn over it.
  s.model.sent.assign(s.model.cells.size(), 0);
  // What stands beside and below the PC's screen is the program's: no frame wipes it.
  s.model.keepAround = true;
  if (s.frameLog) s.frameLog->Forget();  // the hosted program's screen
  s.memory.cellWritten.fill(0);
  s.popupTrace = {};
  s.popupPaintedColumns = s.model.paintedColumns;
  s.lastFrame = SteadyClock::now();
}

PopupTrace Terminal::EndPopup() {
  State& s = *state_;
  s.inPopup = false;
  s.model.keepAround = false;
  PopupTrace trace = std::move(s.popupTrace);
  if (!trace.all) trace.touched = std::move(s.model.sent);
  s.model.sent.clear();
  s.popupTrace = {};
  return trace;
}

const RenderOptions& Terminal::Rendering() const { return state_->renderOptions; }

bool Terminal::HasAlternateScreen() const {
  return !state_->options.capabilities.enterAlternateScreen.empty();
}

void Terminal::AddInput(std::string_view bytes) {
  State& s = *state_;
  for (char c : bytes) s.decoder.Add(static_cast<uint8_t>(c));
  s.decoder.EndOfRead();
  s.lastInput = SteadyClock::now();
  s.CollectKeys();
}

void Terminal::ServeHost(std::vector<HostWatch>& watches,
                         std::optional<std::chrono::steady_clock::time_point> deadline,
                         const std::function<void(std::string_view typed)>& typed) {
  State& s = *state_;
  s.ServeSignals();
  int timeout = -1;
  if (deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - SteadyClock::now());
    // A deadline within the millisecond is waited for as a millisecond, not spun on.
    timeout = std::max(0, static_cast<int>(left.count()) + (left.count() >= 0 ? 1 : 0));
  }
  s.PollOnce(timeout, &watches, s.inPopup ? nullptr : &typed);
}

void Terminal::Send(std::string_view bytes) { state_->Write(bytes); }

TerminalSize Terminal::CurrentSize() const {
  TerminalSize size;
  struct winsize reported {};
  if (ioctl(state_->options.outputFd, TIOCGWINSZ, &reported) == 0 && reported.ws_row > 0 &&
      reported.ws_col > 0) {
    size.rows = reported.ws_row;
    size.columns = reported.ws_col;
  }
  return size;
}

uint64_t Terminal::BytesWritten() const { return state_->bytesWritten; }

}  // namespace tavik
