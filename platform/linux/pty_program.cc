// The user's shell in a pseudo-terminal.
#include "platform/linux/pty_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "platform/linux/copy_socket.h"

namespace tavik {

namespace {

// The system calls a program waiting for input sits in.
bool IsWaitCall(long call) {
  // Some architectures, such as arm64, have no plain poll, select or epoll_wait, so those cases
  // stand under conditions and the p-variants are named outright.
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

// A program ended by SIGKILL, signal 9, gives 137, as shells report it.
int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 1;
}

struct winsize SizeOf(int rows, int columns) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return size;
}

}  // namespace

// Asks the kernel which call the foreground process group's leader is blocked in: the group's
// number is also its leader's process id, which names the directory in /proc.
bool WaitsForTerminalInput(int master) {
  pid_t group = tcgetpgrp(master);
  const char* slave = ptsname(master);
  if (group <= 0 || slave == nullptr) return false;
  std::string proc = "/proc/" + std::to_string(group);
  std::ifstream syscall(proc + "/syscall");
  long call = -1;
  std::string firstArgument;
  // The call's number is decimal, so a line holding a word instead fails to parse and counts as
  // not waiting.
  if (!(syscall >> call >> firstArgument)) return false;  // "running", or not ours to see
  if (IsWaitCall(call)) return true;
  // A read counts only when its descriptor, the first argument in hexadecimal, links to this pty's
  // slave; a shell blocked on a pipe is not waiting for a key.
  if (call != SYS_read) return false;
  // Reading: from its terminal?
  long fd = std::strtol(firstArgument.c_str(), nullptr, 16);
  char target[256];
  ssize_t length =
      readlink((proc + "/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  // readlink adds no terminating zero, so the view is bounded by the length it returned.
  return length > 0 && std::string_view(target, static_cast<std::size_t>(length)) == slave;
}

PtyProgram::~PtyProgram() {
  if (master_ >= 0) close(master_);
}

bool PtyProgram::Start(const std::string& shell, const std::string& copySocket, int rows,
                       int columns, const std::string& notice) {
  struct winsize size = SizeOf(rows, columns);
  // The size is given at the fork, so the shell finds it right from its first look.
  pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    if (!copySocket.empty()) setenv(kCopySocketVariable, copySocket.c_str(), 1);
    // Ignored signals stay ignored across exec and the signal mask is inherited, so both are reset
    // here, or the shell could start deaf to Ctrl-C.
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGTSTP, SIGCONT}) {
      ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!notice.empty()) {
      std::string line = "tavik: " + notice + "\n";
      [[maybe_unused]] ssize_t n = write(2, line.data(), line.size());
    }
    // For /bin/bash the name is bash; a path without a slash is passed whole.
    const char* name = std::strrchr(shell.c_str(), '/');
    execl(shell.c_str(), name ? name + 1 : shell.c_str(), static_cast<char*>(nullptr));
    std::string message = "tavik: cannot run " + shell + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] ssize_t n = write(2, message.data(), message.size());
    // Reached only when execl failed. _exit skips the exit handlers and the stdio buffers that the
    // fork copied from the host.
    _exit(127);
  }
  child_ = pid;
  // Without O_NONBLOCK, Read would block when there is no output, and Write when the pty is full.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  return true;
}

long PtyProgram::Read(char* buffer, std::size_t size) {
  ssize_t n = read(master_, buffer, size);
  if (n > 0) return static_cast<long>(n);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
  // On Linux, reading the master fails with EIO once the last slave descriptor is closed; that
  // lands here with other errors as the end.
  return 0;
}

void PtyProgram::Write(std::string& keys) {
  // New keys go behind those still waiting, so the order typed is kept; the caller's string is
  // left empty.
  keys_ += keys;
  keys.clear();
  WriteWaitingKeys();
}

void PtyProgram::WriteWaitingKeys() {
  if (keys_.empty() || master_ < 0) return;
  ssize_t n = write(master_, keys_.data(), keys_.size());
  // If the pty takes 3 of 5 bytes, the last 2 stay for the next call; on an error all stay.
  if (n > 0) keys_.erase(0, static_cast<std::size_t>(n));
}

void PtyProgram::Resize(int rows, int columns) {
  struct winsize size = SizeOf(rows, columns);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyProgram::WaitsForKey() {
  if (master_ < 0) return false;
  struct pollfd out = {master_, POLLIN, 0};
  if (poll(&out, 1, 0) > 0) return false;  // it has written more than was read
  return WaitsForTerminalInput(master_);
}

void PtyProgram::HangUp() {
  // forkpty makes the child a session leader, so its id is also its group's. The guard matters:
  // with child_ at -1 the negated id would name process 1.
  if (child_ > 0) kill(-child_, SIGHUP);
  if (master_ >= 0) close(master_);
  // The -1 keeps later calls and the destructor from using or closing a descriptor number that may
  // since belong to something else.
  master_ = -1;
}

int PtyProgram::Wait() {
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  if (master_ >= 0) close(master_);
  master_ = -1;
  return StatusOf(status);
}

}  // namespace tavik
