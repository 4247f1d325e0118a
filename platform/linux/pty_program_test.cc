// Whether a hosted program waits for a key: blocked reading its terminal, or
// in poll or select; not while it sleeps or works.
#include "platform/linux/pty_program.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tavik {
namespace {

// Runs `program` in a pty and gives what WaitsForTerminalInput says once it
// has settled (asked until it says yes, for up to two seconds).
bool SettlesWaitingForInput(const char* program, const char* argument) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execlp(program, program, argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  bool waiting = false;
  for (int tries = 0; tries < 200 && !waiting; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    waiting = WaitsForTerminalInput(master);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return waiting;
}

TEST(WaitsForTerminalInputTest, AReaderOfItsTerminalWaitsASleeperDoesNot) {
  EXPECT_TRUE(SettlesWaitingForInput("cat", nullptr));
  EXPECT_FALSE(SettlesWaitingForInput("sleep", "5"));
}

}  // namespace
}  // namespace tavik
