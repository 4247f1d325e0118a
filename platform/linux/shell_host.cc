// Help mode's host: the shell in a pty, its output passed through and
// modelled, the terminal's keys shown to the PC's keyboard interrupt, the
// timer ticking while a pop-up request waits, and the socket other programs
// of the shell find this copy at.
#include "platform/linux/shell_host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "platform/linux/child_screen.h"
#include "platform/linux/copy_socket.h"
#include "platform/linux/host_keys.h"
#include "platform/renderer.h"
#include "platform/viewport.h"

namespace tavik {

namespace {

using SteadyClock = std::chrono::steady_clock;

// 18.2 ticks a second.
constexpr auto kTickInterval = std::chrono::microseconds(54925);
constexpr int kTerminalIn = 0;
constexpr std::string_view kAltModesOn = "\x1b[?1036s\x1b[?1039s\x1b[?1036h\x1b[?1039h";
constexpr std::string_view kAltModesBack = "\x1b[?1036r\x1b[?1039r";
constexpr int kTerminalOut = 1;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd out = {fd, POLLOUT, 0};
      poll(&out, 1, -1);
      continue;
    }
    if (n <= 0) return;  // the terminal has gone
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

struct winsize TerminalSize() {
  struct winsize size {};
  if (ioctl(kTerminalOut, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = kScreenRows;
    size.ws_col = kScreenColumns;
  }
  return size;
}

int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 1;
}

// The system calls a program waiting for input sits in.
bool IsWaitCall(long call) {
  switch (call) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
    case SYS_pselect6:
    case SYS_ppoll:
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_epoll_pwait:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool WaitsForTerminalInput(int master) {
  pid_t group = tcgetpgrp(master);
  const char* slave = ptsname(master);
  if (group <= 0 || slave == nullptr) return false;
  std::string proc = "/proc/" + std::to_string(group);
  std::ifstream syscall(proc + "/syscall");
  long call = -1;
  std::string firstArgument;
  if (!(syscall >> call >> firstArgument)) return false;  // "running", or not ours to see
  if (IsWaitCall(call)) return true;
  if (call != SYS_read) return false;
  // Reading: from its terminal?
  long fd = std::strtol(firstArgument.c_str(), nullptr, 16);
  char target[256];
  ssize_t length =
      readlink((proc + "/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return length > 0 && std::string_view(target, static_cast<std::size_t>(length)) == slave;
}

struct ShellHost::State {
  State(LinuxMachine& m, Terminal& t, PcMemory& p, HostLink l)
      : machine(m), terminal(t), memory(p), link(std::move(l)) {}

  LinuxMachine& machine;
  Terminal& terminal;
  PcMemory& memory;
  HostLink link;

  std::unique_ptr<ChildScreen> model;  // gone once the copy has unloaded
  HostKeys keys;
  CopySocket socket;
  int master = -1;
  pid_t child = -1;
  std::string toChild;  // keys not yet taken by the pty
  SteadyClock::time_point lastInput{};
  std::optional<SteadyClock::time_point> nextTick;
  bool inPopup = false;
  bool resizePending = false;

  bool Resident() const { return model != nullptr; }
  void ShowStartingScreen();
  bool StartShell(const HostOptions& options);
  void ApplyResize();
  void PopupStarting();
  void PopupEnded();
  void CheckStillResident();
  void PassOutput(std::string_view bytes);
  void HandleKeys();
  bool OutputWaiting() const {
    struct pollfd out = {master, POLLIN, 0};
    return poll(&out, 1, 0) > 0;
  }
  void Tick();
  [[noreturn]] void HangUp(int signal);
  int Loop();
};

// The terminal is cleared and shows the screen the runtime drew; the model
// starts from the same bytes, so both agree from the first byte on.
void ShellHost::State::ShowStartingScreen() {
  struct winsize size = TerminalSize();
  model = std::make_unique<ChildScreen>(size.ws_row, size.ws_col);
  TerminalModel fresh;
  fresh.columns = size.ws_col;
  fresh.rows = size.ws_row;
  RenderOptions options;
  options.useSavedCursor = false;
  std::string bytes = "\x1b[m\x1b[H\x1b[2J\x1b[3J";
  // A terminal smaller than the screen shows it through the same window as
  // the programs do, so the small-terminal hint never lands in the shell's screen.
  CellGrid screen = GridOfScreen(memory);
  Viewport viewport;
  FollowCursor(viewport, screen, size.ws_col, size.ws_row);
  bytes += RenderFrame(ViewOf(screen, viewport), fresh, options);
  // The shell starts with the terminal's own colours, and asks for marked pastes itself.
  bytes += "\x1b[m\x1b[?2004l";
  model->Feed(bytes);
  // Alt sends Esc before its key, so that the hotkey can be told.
  bytes += kAltModesOn;
  WriteAll(kTerminalOut, bytes);
}

bool ShellHost::State::StartShell(const HostOptions& options) {
  struct winsize size = TerminalSize();
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    if (!options.copySocket.empty()) setenv(kCopySocketVariable, options.copySocket.c_str(), 1);
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGTSTP, SIGCONT}) {
      ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // On a line of its own: the starting screen may leave the cursor after text.
    if (!options.notice.empty()) WriteAll(2, "\ntavik: " + options.notice + "\n");
    const char* shell = options.shell.c_str();
    const char* name = std::strrchr(shell, '/');
    execl(shell, name ? name + 1 : shell, static_cast<char*>(nullptr));
    std::string message = "tavik: cannot run " + options.shell + ": " + std::strerror(errno) + "\n";
    WriteAll(2, message);
    _exit(127);
  }
  child = pid;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  return true;
}

void ShellHost::State::ApplyResize() {
  resizePending = false;
  struct winsize size = TerminalSize();
  if (master >= 0) ioctl(master, TIOCSWINSZ, &size);
  if (model) model->Resize(size.ws_row, size.ws_col);
}

void ShellHost::State::PopupStarting() {
  inPopup = true;
  if (!model) return;
  model->FillVideoMemory(memory);
  WriteAll(kTerminalOut, model->PopupModes());
  terminal.BeginPopup();
}

void ShellHost::State::PopupEnded() {
  terminal.EndPopup();
  inPopup = false;
  if (resizePending) ApplyResize();
  if (model) WriteAll(kTerminalOut, model->Restore(model->Rows()));
}

// After Alt-X (or a fault inside a pop-up) the copy is gone: bytes only pass.
void ShellHost::State::CheckStillResident() {
  if (!model || link.resident()) return;
  model.reset();
  socket.Close();
  nextTick.reset();
  link.setScreenBusy(false);
}

void ShellHost::State::PassOutput(std::string_view bytes) {
  WriteAll(kTerminalOut, bytes);
  if (!model) return;
  model->Feed(bytes);
  link.setScreenBusy(model->MidSequence());
}

void ShellHost::State::HandleKeys() {
  int quiet = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - lastInput)
          .count());
  while (auto key = keys.Next(quiet)) {
    if (Resident() && !key->pasted && key->makeCode != 0 &&
        !machine.RaiseKey(key->makeCode, key->shiftState)) {
      // A hook took the key. What was typed after it belongs to the pop-up
      // it asked for. A program that waits for a key, its output all out,
      // is where a DOS program polls the keyboard (int 16h, function 01h)
      // and DOS calls its idle interrupt; else the first tick gives the
      // request its chance at once.
      if (link.requestPending()) {
        terminal.AddInput(keys.TakeRest());
        if (model && !model->MidSequence() && !OutputWaiting() && WaitsForTerminalInput(master)) {
          Registers poll;
          poll.ax = 0x0100;
          poll.flags = kInterruptFlag;
          machine.Interrupt(0x16, poll);
          CheckStillResident();
          if (Resident() && link.requestPending()) {
            Registers idle;
            idle.flags = kInterruptFlag;
            machine.Interrupt(0x28, idle);
            CheckStillResident();
          }
        }
        nextTick = SteadyClock::now();
        Tick();
        CheckStillResident();
      }
      continue;
    }
    toChild += key->bytes;
  }
}

void ShellHost::State::Tick() {
  while (Resident() && link.requestPending() && nextTick && SteadyClock::now() >= *nextTick) {
    *nextTick += std::chrono::duration_cast<SteadyClock::duration>(kTickInterval);
    Registers registers;
    registers.flags = kInterruptFlag;
    machine.Interrupt(0x08, registers);
    CheckStillResident();
  }
  if (!Resident() || !link.requestPending()) nextTick.reset();
}

void ShellHost::State::HangUp(int signal) {
  if (child > 0) kill(-child, SIGHUP);
  if (master >= 0) close(master);
  socket.Close();
  WriteAll(kTerminalOut, kAltModesBack);
  terminal.Restore();
  std::_Exit(128 + signal);
}

int ShellHost::State::Loop() {
  char buffer[65536];
  while (true) {
    int timeout = -1;
    auto now = SteadyClock::now();
    if (keys.Pending()) {
      auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastInput).count();
      timeout = std::max(0, kEscapeTimeoutMs - static_cast<int>(quiet));
    }
    if (Resident() && link.requestPending()) {
      if (!nextTick) nextTick = now;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*nextTick - now).count();
      int tickIn = std::max(0, static_cast<int>(left));
      timeout = timeout < 0 ? tickIn : std::min(timeout, tickIn);
    }
    struct pollfd fds[4] = {
        {kTerminalIn, POLLIN, 0},
        {master, static_cast<short>(POLLIN | (toChild.empty() ? 0 : POLLOUT)), 0},
        {terminal.WakeFd(), POLLIN, 0},
        {socket.Fd(), POLLIN, 0}};
    int ready = poll(fds, 4, timeout);
    if (ready < 0 && errno != EINTR) return 1;
    if (ready > 0 && (fds[2].revents & POLLIN)) terminal.ServeSignals();
    if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        PassOutput(std::string_view(buffer, static_cast<std::size_t>(n)));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        break;  // the shell and everything it left on the pty have ended
      }
    }
    if (ready > 0 && (fds[1].revents & POLLOUT) && !toChild.empty()) {
      ssize_t n = write(master, toChild.data(), toChild.size());
      if (n > 0) toChild.erase(0, static_cast<std::size_t>(n));
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = read(kTerminalIn, buffer, sizeof buffer);
      if (n > 0) {
        keys.Add(std::string_view(buffer, static_cast<std::size_t>(n)));
        lastInput = SteadyClock::now();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        HangUp(SIGHUP);  // the terminal has gone
      }
    }
    HandleKeys();
    if (!toChild.empty()) {
      ssize_t n = write(master, toChild.data(), toChild.size());
      if (n > 0) toChild.erase(0, static_cast<std::size_t>(n));
    }
    Tick();
    if (ready > 0 && (fds[3].revents & POLLIN)) {
      socket.Serve([this] { return machine.AnswerIdentification(); });
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  close(master);
  master = -1;
  socket.Close();
  WriteAll(kTerminalOut, kAltModesBack);
  return StatusOf(status);
}

ShellHost::ShellHost(LinuxMachine& machine, Terminal& terminal, PcMemory& memory, HostLink link)
    : state_(std::make_unique<State>(machine, terminal, memory, std::move(link))) {}

ShellHost::~ShellHost() = default;

HostOptions ShellHost::OptionsFromEnvironment() {
  HostOptions options;
  const char* shell = std::getenv("SHELL");
  options.shell = shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
  return options;
}

int ShellHost::Run(const HostOptions& options) {
  State& s = *state_;
  s.terminal.HandOver([&s](bool continued) {
    if (s.inPopup) {
      s.resizePending = true;
      return;
    }
    s.ApplyResize();
    if (continued && s.model) {
      // Back from a stop: the terminal shows whatever came meanwhile.
      WriteAll(kTerminalOut, std::string(kAltModesOn) + s.model->Restore(s.model->Rows()));
    }
  });
  s.terminal.SetHangupHandler([&s](int signal) { s.HangUp(signal); });
  s.machine.SetHost({[&s] { s.PopupStarting(); }, [&s] { s.PopupEnded(); }});
  if (!options.copySocket.empty()) s.socket.Listen(options.copySocket);
  s.ShowStartingScreen();
  if (!s.StartShell(options)) {
    s.socket.Close();
    return 1;
  }
  return s.Loop();
}

}  // namespace tavik
