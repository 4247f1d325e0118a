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

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace tavik {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto kFrameInterval = std::chrono::milliseconds(30);
// Several bells in one frame sound as a few, not as a long buzz.
constexpr uint32_t kMostBellsPerFrame = 3;

// Normal colours, cursor shown, paste marking off, the cursor below the screen.
constexpr std::string_view kRestoreBytes = "\x1b[m\x1b[?25h\x1b[?2004l\x1b[25H\r\n";
// The last screen row that shows a character; 0 when the screen is blank.
int LastUsedRow(const PcMemory& memory) {
  for (int row = kScreenRows; row > 0; --row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      uint8_t c = memory.CharacterAt(row, column);
      if (c != ' ' && c != 0x00 && c != 0xFF) return row;
    }
  return 0;
}

// As kRestoreBytes, but the cursor goes to the row just below what the screen
// shows, so that a short message stays whole; only a full screen scrolls.
std::string RestoreBytesBelow(int lastUsedRow) {
  if (lastUsedRow >= kScreenRows) return std::string(kRestoreBytes);
  std::string bytes(kRestoreBytes.substr(0, kRestoreBytes.find("\x1b[25H")));
  bytes += "\x1b[" + std::to_string(lastUsedRow + 1) + "H";
  return bytes;
}

constexpr std::string_view kRawModeBytes = "\x1b[?2004h";  // pastes marked, so they stay text

// What the signal handlers may touch. Only one terminal is started at a time.
struct SignalShared {
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t hangup = 0;  // the signal number
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t rawActive = 0;  // the terminal is in raw mode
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
  [[maybe_unused]] ssize_t n =
      write(g_signals.outputFd, kRestoreBytes.data(), kRestoreBytes.size());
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

void OnStop(int);

void OnContinue(int) {
  g_signals.continued = 1;
  signal(SIGTSTP, OnStop);
  Wake();
}

// Crash signals: put the terminal back, then let the signal do what it does
// by default.
void OnFatal(int signal) {
  RestoreFromSignal();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

// A stop from outside (kill -TSTP): normal mode while stopped.
void OnStop(int) {
  int saved = errno;
  RestoreFromSignal();
  g_signals.continued = 1;
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  errno = saved;
}

void AtExit() { RestoreFromSignal(); }

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The signals from outside that end a program (in raw mode no key sends
// one): served as a hangup at the next wait or long-work step, so that the
// editor can keep its text first.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGXCPU, SIGPWR};

void Install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

}  // namespace

struct Terminal::State {
  State(PcMemory& m, const TerminalOptions& o) : memory(m), options(o) {}

  PcMemory& memory;
  TerminalOptions options;
  RenderOptions renderOptions;
  TerminalModel model;
  KeyDecoder decoder;
  std::deque<uint8_t> keys;  // PC key bytes ready to be read
  std::function<void(int)> hangupHandler;

  bool started = false;
  bool suspended = false;
  bool gone = false;  // the terminal hung up: no more keys will come
  struct termios original {};
  int wakeRead = -1;
  int wakeWrite = -1;
  uint32_t bellsRung = 0;
  SteadyClock::time_point lastFrame{};
  SteadyClock::time_point lastInput{};
  uint64_t bytesWritten = 0;
  int suspendedColumns = 0, suspendedRows = 0;

  void Write(std::string_view bytes);
  void ReadTerminalSize();
  void EnterRawMode();
  void Present();
  void ServeSignals();
  void CollectKeys();
  bool ReadInput();
  void Wait(int milliseconds, bool untilKey);
};

void Terminal::State::Write(std::string_view bytes) {
  // One write() per frame; the loop only finishes a write the kernel cut short.
  while (!bytes.empty()) {
    ssize_t n = write(options.outputFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal has gone: nothing more to show
    bytesWritten += static_cast<uint64_t>(n);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Terminal::State::ReadTerminalSize() {
  struct winsize size {};
  if (ioctl(options.outputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    model.columns = size.ws_col;
    model.rows = size.ws_row;
  }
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
  Write(kRawModeBytes);
}

void Terminal::State::Present() {
  if (!started || suspended) return;
  std::string frame;
  if (memory.bellCount != bellsRung) {
    uint32_t bells = memory.bellCount - bellsRung;
    frame.append(bells < kMostBellsPerFrame ? bells : kMostBellsPerFrame, '\a');
    bellsRung = memory.bellCount;
  }
  ForgetOverwritten(model, memory.cellWritten);
  memory.cellWritten.fill(0);
  frame += RenderFrame(GridOfScreen(memory), model, renderOptions);
  Write(frame);
  lastFrame = SteadyClock::now();
}

void Terminal::State::ServeSignals() {
  if (!started) return;
  if (g_signals.continued && !suspended) {
    // Back from a stop: raw mode again, and the terminal may show anything.
    g_signals.continued = 0;
    EnterRawMode();
    ForgetTerminal(model);
    g_signals.resized = 1;
  }
  if (g_signals.resized) {
    g_signals.resized = 0;
    ReadTerminalSize();
    Present();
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
    if (key->character == 0) keys.push_back(key->scanCode);
  }
  memory.SetBios(kBiosShiftState, decoder.ShiftState());
}

// Reads what the terminal has sent; false when it has gone.
bool Terminal::State::ReadInput() {
  uint8_t buffer[256];
  ssize_t n = read(options.inputFd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  for (ssize_t i = 0; i < n; ++i) decoder.Add(buffer[i]);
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
    struct pollfd fds[2] = {{options.inputFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    int ready = poll(fds, wakeRead >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (read(wakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (!ReadInput()) {
        // The terminal has gone: served as a hangup, once.
        gone = true;
        if (g_signals.hangup == 0) g_signals.hangup = SIGHUP;
        ServeSignals();
        return;
      }
    }
    if (untilKey && !keys.empty()) return;
    if (milliseconds >= 0 && SteadyClock::now() >= deadline && !decoder.Pending()) return;
    if (milliseconds == 0) return;
  }
}

Terminal::Terminal(PcMemory& memory, const TerminalOptions& options)
    : state_(std::make_unique<State>(memory, options)) {
  State& s = *state_;
  s.renderOptions.blinkingTopBit = options.blinkingTopBit;
  s.renderOptions.colours = options.monochrome     ? ColourDepth::kMonochrome
                            : options.colours <= 8 ? ColourDepth::kEight
                                                   : ColourDepth::kSixteen;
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
  // Terminals known to have only eight colours; TAVIK_COLOURS says otherwise.
  const char* term = std::getenv("TERM");
  std::string_view name = term ? term : "";
  if (name == "linux" || name == "ansi" || name == "cons25" || name.starts_with("vt") ||
      name == "xterm-color" || name == "dumb") {
    options.colours = 8;
  }
  if (const char* colours = std::getenv("TAVIK_COLOURS")) {
    std::string_view value = colours;
    if (value == "8") options.colours = 8;
    if (value == "16") options.colours = 16;
  }
  return options;
}

bool Terminal::Start() {
  State& s = *state_;
  if (s.started) return true;
  if (!isatty(s.options.inputFd) || tcgetattr(s.options.inputFd, &s.original) != 0) return false;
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
  Install(SIGWINCH, OnResize);
  for (int signal : kEndingSignals) Install(signal, OnHangup);
  Install(SIGCONT, OnContinue);
  Install(SIGTSTP, OnStop);
  for (int signal : kFatalSignals) Install(signal, OnFatal);
  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    std::atexit(AtExit);
    atExitInstalled = true;
  }
  s.EnterRawMode();
  s.started = true;
  s.ReadTerminalSize();
  ForgetTerminal(s.model);
  s.bellsRung = s.memory.bellCount;
  s.Present();
  return true;
}

void Terminal::Restore() {
  State& s = *state_;
  if (!s.started) return;
  if (!s.suspended) {
    s.Present();
    s.Write(RestoreBytesBelow(LastUsedRow(s.memory)));
    tcsetattr(s.options.inputFd, TCSADRAIN, &s.original);
  }
  g_signals.rawActive = 0;
  for (int signal : {SIGWINCH, SIGCONT, SIGTSTP}) Install(signal, SIG_DFL);
  for (int signal : kEndingSignals) Install(signal, SIG_DFL);
  for (int signal : kFatalSignals) Install(signal, SIG_DFL);
  s.started = false;
  s.suspended = false;
}

void Terminal::Present() { state_->Present(); }

void Terminal::PresentIfDue() {
  State& s = *state_;
  s.ServeSignals();
  if (SteadyClock::now() - s.lastFrame >= kFrameInterval) s.Present();
}

void Terminal::Sleep(int milliseconds) {
  State& s = *state_;
  s.Present();
  if (!s.started) {
    if (milliseconds > 0) usleep(static_cast<useconds_t>(milliseconds) * 1000);
    return;
  }
  s.Wait(milliseconds < 0 ? 0 : milliseconds, false);
}

void Terminal::SetHangupHandler(std::function<void(int signal)> handler) {
  state_->hangupHandler = std::move(handler);
}

bool Terminal::KeyPressed() {
  State& s = *state_;
  if (!s.keys.empty()) return true;
  PresentIfDue();
  if (s.started) s.Wait(0, true);
  return !s.keys.empty();
}

uint8_t Terminal::ReadKey() {
  State& s = *state_;
  if (s.keys.empty()) {
    s.Present();
    while (s.keys.empty()) {
      if (!s.started || s.gone) return 0x1B;  // no terminal: nothing more will come
      s.Wait(-1, true);
    }
  }
  uint8_t key = s.keys.front();
  s.keys.pop_front();
  return key;
}

bool Terminal::WaitForKey(int milliseconds) {
  State& s = *state_;
  if (!s.keys.empty()) return true;
  s.Present();
  if (s.started) s.Wait(milliseconds < 0 ? 0 : milliseconds, true);
  return !s.keys.empty();
}

void Terminal::Suspend() {
  State& s = *state_;
  if (!s.started || s.suspended) return;
  s.Present();
  // Normal colours, the cursor shown where the screen's cursor stands.
  std::string bytes = "\x1b[m\x1b[?2004l\x1b[?25h\x1b[";
  bytes += std::to_string(s.memory.Bios(kBiosCursorRow) + 1);
  bytes += ';';
  bytes += std::to_string(s.memory.Bios(kBiosCursorColumn) + 1);
  bytes += 'H';
  s.Write(bytes);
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
  if (s.model.columns == s.suspendedColumns && s.model.rows == s.suspendedRows) {
    // What the child printed stays; only what the program writes next is painted.
    AssumeShown(GridOfScreen(s.memory), s.model);
  } else {
    ForgetTerminal(s.model);
  }
  s.lastFrame = SteadyClock::now();
}

uint64_t Terminal::BytesWritten() const { return state_->bytesWritten; }

}  // namespace tavik
