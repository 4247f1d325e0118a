// The rescue after a crash, run in a copy of the crashed process.
#include "platform/linux/crash_rescue.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace tavik {

namespace {

// Read by the signal handler: only ever points at a rescue set in full.
std::function<void()>* volatile g_rescue = nullptr;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// In the copy: a second crash, or a rescue that hangs, ends the copy alone.
[[noreturn]] void RunInCopy(std::function<void()>& rescue) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signal : kCrashSignals) sigaction(signal, &standard, nullptr);
  sigaction(SIGALRM, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  alarm(kCrashRescueMs / 1000 + 1);
  rescue();
  _exit(0);
}

}  // namespace

void SetCrashRescue(std::function<void()> rescue) {
  static std::function<void()> kept;
  g_rescue = nullptr;
  kept = std::move(rescue);
  if (kept) g_rescue = &kept;
}

void RescueAfterCrash() {
  std::function<void()>* rescue = g_rescue;
  if (rescue == nullptr) return;
  g_rescue = nullptr;  // once, even if the rescue's copy crashes back here
  pid_t copy = _Fork();
  if (copy == 0) RunInCopy(*rescue);
  if (copy < 0) return;
  constexpr int kStepMs = 10;
  for (int waited = 0; waited < kCrashRescueMs; waited += kStepMs) {
    int status = 0;
    pid_t done = waitpid(copy, &status, WNOHANG);
    if (done == copy || (done < 0 && errno != EINTR)) return;
    struct timespec step {
      0, kStepMs * 1000000L
    };
    nanosleep(&step, nullptr);
  }
  kill(copy, SIGKILL);
  int status = 0;
  while (waitpid(copy, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tavik
