// Help mode's host: the shell's output passed through and modelled, the
// terminal's keys shown to the PC's keyboard interrupt, the timer ticking
// while a pop-up request waits, and the socket other programs of the shell
// find this copy at.
#include "platform/linux/shell_host.h"

#include <poll.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/child_screen.h"
#include "platform/linux/copy_socket.h"
#include "platform/linux/host_keys.h"
#include "platform/linux/model_feeder.h"
#include "platform/linux/pty_program.h"
#include "platform/linux/terminal.h"
#include "platform/renderer.h"
#include "platform/viewport.h"

namespace tavik {

namespace {

using Clock = ShellHost::Clock;

// 18.2 ticks a second.
constexpr auto kTickInterval =
    std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(54925));
constexpr auto kEscapeWait = std::chrono::milliseconds(kEscapeTimeoutMs);
constexpr std::string_view kAltModesOn = "\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h";
constexpr std::string_view kAltModesBack = "\x1b[?1036r\x1b[?1039r";
// The alternate screen without the saved cursor (the program's own) moved.
const std::string kPopupScreenOn = "\x1b[?1047h";
const std::string kPopupScreenOff = "\x1b[?1047l";

}  // namespace

struct ShellHost::State {
  State(LinuxMachine& m, HostTerminal& t, PcMemory& p, HostLink l)
      : machine(m), terminal(t), memory(p), link(std::move(l)) {}

  LinuxMachine& machine;
  HostTerminal& terminal;
  PcMemory& memory;
  HostLink link;
  HostedProgram* program = nullptr;

  std::unique_ptr<ModelFeeder> feeder;  // gone once the copy has unloaded
  // The model of the program's screen, caught up with its output.
  ChildScreen& Model() { return feeder->CaughtUp(); }
  HostKeys keys;
  CopySocket socket;
  Clock::time_point lastInput{};
  std::optional<Clock::time_point> nextTick;
  bool inPopup = false;
  bool popupOnAlternate = false;  // the pop-up draws on the terminal's alternate screen
  bool resizePending = false;

  bool Resident() const { return feeder != nullptr; }
  void ShowStartingScreen();
  void ApplyResize();
  void PopupStarting();
  void PopupEnded();
  std::string ScreenBack(const PopupTrace& trace, bool resized);
  // The model caught up, and the resident side told whether the terminal
  // is mid-sequence: true when it is not (a pop-up may draw).
  bool ScreenQuiet() {
    if (!feeder) return false;
    bool busy = Model().MidSequence();
    link.setScreenBusy(busy);
    return !busy;
  }
  void CheckStillResident();
  void HandleKeys(Clock::time_point now);
  void Tick(Clock::time_point now);
  void ToProgram(std::string typed) {
    if (program) program->Write(typed);
  }
};

// The terminal is cleared and shows the screen the runtime drew; the model
// starts from the same bytes, so both agree from the first byte on.
void ShellHost::State::ShowStartingScreen() {
  TerminalSize size = terminal.CurrentSize();
  auto model = std::make_unique<ChildScreen>(size.rows, size.columns);
  TerminalModel fresh;
  fresh.columns = size.columns;
  fresh.rows = size.rows;
  RenderOptions options = terminal.Rendering();
  options.useSavedCursor = false;
  // The banner stays above the shell's first prompt, in the shell's colours.
  options.ordinaryTextInOwnColours = true;
  std::string bytes = "\x1b[m\x1b[H\x1b[2J\x1b[3J";
  // A terminal smaller than the screen shows it through the same window as
  // the programs do, so the small-terminal hint never lands in the shell's screen.
  CellGrid screen = GridOfScreen(memory);
  Viewport viewport;
  FollowCursor(viewport, screen, size.columns, size.rows);
  bytes += RenderFrame(ViewOf(screen, viewport), fresh, options);
  // The shell starts with the terminal's own colours, and asks for marked pastes itself.
  bytes += "\x1b[m\x1b[?2004l";
  model->Feed(bytes);
  feeder = std::make_unique<ModelFeeder>(std::move(model));
  // Alt sends Esc before its key, so that the hotkey can be told.
  bytes += kAltModesOn;
  terminal.Send(bytes);
}

void ShellHost::State::ApplyResize() {
  resizePending = false;
  TerminalSize size = terminal.CurrentSize();
  if (program) program->Resize(size.rows, size.columns);
  if (feeder) Model().Resize(size.rows, size.columns);
}

// Over a program on the normal screen (a shell, the common case) the pop-up
// draws on the terminal's alternate screen, with the program's screen
// painted there from the record as its backdrop; leaving it gives the
// terminal back every cell, attribute and image exactly as it was. Over a
// program on the alternate screen the pop-up draws on it, and the cells it
// drew over are painted again from the record at its end.
void ShellHost::State::PopupStarting() {
  inPopup = true;
  if (!feeder) return;
  ChildScreen& model = Model();
  model.FillVideoMemory(memory);
  popupOnAlternate = !model.OnAlternateScreen() && terminal.HasAlternateScreen();
  std::string bytes = model.PopupModes();
  if (popupOnAlternate) bytes += kPopupScreenOn + model.PaintAll();
  terminal.Send(bytes);
  terminal.BeginPopup();
}

void ShellHost::State::PopupEnded() {
  PopupTrace trace = terminal.EndPopup();
  inPopup = false;
  bool resized = resizePending;
  if (resizePending) ApplyResize();
  if (feeder) terminal.Send(ScreenBack(trace, resized));
}

// The bytes that give the program its screen back after a pop-up.
std::string ShellHost::State::ScreenBack(const PopupTrace& trace, bool resized) {
  ChildScreen& model = Model();
  model.TerminalWrittenOver();
  std::string bytes;
  if (popupOnAlternate) {
    bytes = kPopupScreenOff;
  } else if (trace.all || resized) {
    bytes = model.PaintAll();
  } else {
    bytes = model.Paint(trace.touched, trace.columns);
  }
  return bytes + model.ModesBack();
}

// After Alt-X (or a fault inside a pop-up) the copy is gone: bytes only pass.
void ShellHost::State::CheckStillResident() {
  if (!feeder || link.resident()) return;
  feeder.reset();
  socket.Close();
  nextTick.reset();
  link.setScreenBusy(false);
}

// Each whole key is shown to the keyboard interrupt; a key no hook takes
// goes on to the program at once, as the bytes it came in as.
void ShellHost::State::HandleKeys(Clock::time_point now) {
  int quiet = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now - lastInput).count());
  while (auto key = keys.Next(quiet)) {
    if (Resident() && !key->pasted && key->makeCode != 0 &&
        !machine.RaiseKey(key->makeCode, key->shiftState)) {
      // A hook took the key. What was typed after it belongs to the pop-up
      // it asked for. A program that waits for a key, its output all out,
      // is where a DOS program waits for one; else the first tick gives the
      // request its chance at once.
      if (link.requestPending()) {
        terminal.AddInput(keys.TakeRest());
        if (ScreenQuiet() && program && program->WaitsForKey()) {
          link.offerKeyWait();
          CheckStillResident();
        }
        nextTick = now;
        Tick(now);
        CheckStillResident();
      }
      continue;
    }
    ToProgram(std::move(key->bytes));
  }
}

void ShellHost::State::Tick(Clock::time_point now) {
  if (Resident() && link.requestPending() && !nextTick) nextTick = now;
  while (Resident() && link.requestPending() && nextTick && now >= *nextTick) {
    *nextTick += kTickInterval;
    ScreenQuiet();
    link.tick();
    CheckStillResident();
  }
  if (!Resident() || !link.requestPending()) nextTick.reset();
}

ShellHost::ShellHost(LinuxMachine& machine, HostTerminal& terminal, PcMemory& memory, HostLink link)
    : state_(std::make_unique<State>(machine, terminal, memory, std::move(link))) {}

ShellHost::~ShellHost() = default;

HostOptions ShellHost::OptionsFromEnvironment() {
  HostOptions options;
  const char* shell = std::getenv("SHELL");
  options.shell = shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
  return options;
}

void ShellHost::Begin(HostedProgram& program) {
  State& s = *state_;
  s.program = &program;
  s.machine.SetHost({[&s] { s.PopupStarting(); }, [&s] { s.PopupEnded(); }});
  s.ShowStartingScreen();
}

void ShellHost::ProgramOutput(std::string_view bytes) {
  State& s = *state_;
  s.terminal.Send(bytes);
  if (s.feeder) s.feeder->Post(bytes);
}

void ShellHost::Typed(std::string_view bytes, Clock::time_point now) {
  State& s = *state_;
  s.lastInput = now;
  s.keys.Add(bytes);
  s.HandleKeys(now);
}

void ShellHost::TimePassed(Clock::time_point now) {
  State& s = *state_;
  if (s.keys.Pending() && now - s.lastInput >= kEscapeWait) s.HandleKeys(now);
  s.Tick(now);
}

std::optional<Clock::time_point> ShellHost::NextDeadline() const {
  const State& s = *state_;
  std::optional<Clock::time_point> deadline;
  if (s.keys.Pending()) deadline = s.lastInput + kEscapeWait;
  if (s.Resident() && s.link.requestPending()) {
    Clock::time_point tick = s.nextTick.value_or(Clock::now());
    if (!deadline || tick < *deadline) deadline = tick;
  }
  return deadline;
}

void ShellHost::Resized(bool continued) {
  State& s = *state_;
  if (s.inPopup) {
    s.resizePending = true;
    return;
  }
  s.ApplyResize();
  if (continued && s.feeder) {
    // Back from a stop: the terminal shows whatever came meanwhile.
    s.Model().TerminalWrittenOver();
    s.terminal.Send(std::string(kAltModesOn) + s.Model().Restore());
  }
}

void ShellHost::GiveScreenBack() {
  State& s = *state_;
  if (s.inPopup && s.feeder) {
    PopupTrace trace = s.terminal.EndPopup();
    s.terminal.Send(s.ScreenBack(trace, false));
    s.inPopup = false;
  }
  s.terminal.Send(kAltModesBack);
}

bool ShellHost::Resident() const { return state_->Resident(); }

int ShellHost::Run(Terminal& frontEnd, const HostOptions& options) {
  State& s = *state_;
  PtyProgram pty;
  frontEnd.HandOver([this](bool continued) { Resized(continued); });
  frontEnd.SetHangupHandler([this, &s, &pty, &frontEnd](int signal) {
    // The screen is given back first: a pop-up that shows goes.
    GiveScreenBack();
    pty.HangUp();
    s.socket.Close();
    frontEnd.Restore();
    std::_Exit(128 + signal);
  });
  if (!options.copySocket.empty()) s.socket.Listen(options.copySocket);
  // The shell is started before the model's thread, so that it is forked
  // from a process of one thread; what it writes waits in the pty until the
  // starting screen is shown.
  TerminalSize size = s.terminal.CurrentSize();
  if (!pty.Start(options.shell, options.copySocket, size.rows, size.columns, options.notice)) {
    s.socket.Close();
    return 1;
  }
  Begin(pty);
  bool ended = false;
  char buffer[65536];
  std::vector<Terminal::HostWatch> watches(2);
  watches[0].fd = pty.Fd();
  watches[0].ready = [&](short revents) {
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
      // What is there now, a bounded amount, so that keys are read between.
      for (int reads = 0; reads < 64; ++reads) {
        long n = pty.Read(buffer, sizeof buffer);
        if (n > 0) ProgramOutput(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (n == 0) ended = true;  // the shell and everything it left on the pty have ended
        if (n <= 0) break;
      }
      if (s.feeder) s.feeder->Flush();
    }
    if (revents & POLLOUT) pty.WriteWaitingKeys();
  };
  watches[1].events = POLLIN;
  watches[1].ready = [&s](short) {
    s.socket.Serve([&s] { return s.machine.AnswerIdentification(); });
  };
  auto typed = [this](std::string_view bytes) { Typed(bytes, Clock::now()); };
  while (!ended) {
    watches[0].events = static_cast<short>(POLLIN | (pty.KeysWaiting() ? POLLOUT : 0));
    watches[1].fd = s.socket.Fd();  // -1 once the copy has gone, which poll passes over
    frontEnd.ServeHost(watches, NextDeadline(), typed);
    TimePassed(Clock::now());
  }
  int status = pty.Wait();
  s.socket.Close();
  s.terminal.Send(kAltModesBack);
  return status;
}

}  // namespace tavik
