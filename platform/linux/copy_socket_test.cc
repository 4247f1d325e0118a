// The copy chain across processes: a copy answering on its socket, a program
// of the shell finding it through the variable its host set, a chain of two
// sockets, and peers of another user turned away.
#include "platform/linux/copy_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/linux/linux_machine.h"
#include "platform/testing/scoped_variable.h"

namespace tavik {
namespace {

struct CopySocketTest : ::testing::Test {
  CopySocketTest() {
    char pattern[] = "/tmp/tavik-copy-test-XXXXXX";
    directory = mkdtemp(pattern);
  }
  ~CopySocketTest() override { std::filesystem::remove_all(directory); }
  std::string directory;
};

// A copy registered in `machine` as the runtime does it: a record whose name
// is `name`, answering the identification call on int 16h.
void RegisterIn(LinuxMachine& machine, const std::string& name) {
  FarAddress text = machine.ReserveData(static_cast<uint16_t>(name.size() + 1));
  machine.WriteByte(text, static_cast<uint8_t>(name.size()));
  for (std::size_t i = 0; i < name.size(); ++i) {
    machine.WriteByte(text.Plus(static_cast<int>(i + 1)), static_cast<uint8_t>(name[i]));
  }
  FarAddress record = machine.ReserveData(18);
  Registers ask;
  ask.ax = 0xF0F0;
  machine.Interrupt(0x16, ask);
  FarAddress previous = ask.ax == 0x0F0F ? FarAddress{ask.es, ask.di} : kNil;
  machine.WriteFar(record, text);
  machine.WriteWord(record.Plus(4), 0x0400);
  machine.WriteFar(record.Plus(6), {0x1000, 0x0010});
  machine.WriteFar(record.Plus(10), previous);
  machine.WriteFar(record.Plus(14), kNil);
  FarAddress old = machine.GetVector(0x16);
  machine.SetVector(0x16, machine.PlaceHandler([&machine, record, old](Registers& registers) {
    if (registers.ax != 0xF0F0) return machine.CallHandler(old, registers);
    registers.ax = 0x0F0F;
    registers.es = record.segment;
    registers.di = record.offset;
  }));
}

// The name of the copy the identification call finds in `machine`, and the
// one registered before it; empty when none answers.
std::pair<std::string, std::string> Identify(LinuxMachine& machine) {
  Registers ask;
  ask.ax = 0xF0F0;
  machine.Interrupt(0x16, ask);
  if (ask.ax != 0x0F0F) return {};
  auto nameAt = [&machine](FarAddress record) {
    std::string name;
    if (record.IsNil()) return name;
    FarAddress text = machine.ReadFar(record);
    for (int i = 1; i <= machine.ReadByte(text); ++i)
      name += static_cast<char>(machine.ReadByte(text.Plus(i)));
    return name;
  };
  FarAddress record{ask.es, ask.di};
  return {nameAt(record), nameAt(machine.ReadFar(record.Plus(10)))};
}

TEST_F(CopySocketTest, AProgramOfTheShellFindsTheCopyAndItsPredecessor) {
  PcMemory memoryA, memoryB, memoryC;
  InitPcMemory(memoryA, false);
  InitPcMemory(memoryB, false);
  InitPcMemory(memoryC, false);
  LinuxMachine outer(memoryA), inner(memoryB), program(memoryC);
  std::string outerPath = directory + "/outer.sock", innerPath = directory + "/inner.sock";
  CopySocket outerSocket, innerSocket;
  ASSERT_TRUE(outerSocket.Listen(outerPath));
  ASSERT_TRUE(innerSocket.Listen(innerPath));
  struct stat info {};
  ASSERT_EQ(stat(outerPath.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Each answers with what its machine answers; a copy there is served in a
  // child process, since asking waits for the answer.
  auto serveOnce = [](CopySocket& socket, LinuxMachine& machine) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < 200; ++i) {
        socket.Serve([&machine] { return machine.AnswerIdentification(); });
        usleep(5000);
      }
      _exit(0);
    }
    return pid;
  };
  {
    ScopedVariable noCopy(kCopySocketVariable, nullptr);
    RegisterIn(outer, "TOOLS");
  }
  pid_t outerServer = serveOnce(outerSocket, outer);
  {
    // The inner copy was started in the outer one's shell.
    ScopedVariable shell(kCopySocketVariable, outerPath.c_str());
    RegisterIn(inner, "HELP");
    EXPECT_EQ(Identify(inner), (std::pair<std::string, std::string>{"HELP", "TOOLS"}));
  }
  pid_t innerServer = serveOnce(innerSocket, inner);
  {
    ScopedVariable shell(kCopySocketVariable, innerPath.c_str());
    EXPECT_EQ(Identify(program), (std::pair<std::string, std::string>{"HELP", "TOOLS"}));
  }
  {
    ScopedVariable gone(kCopySocketVariable, (directory + "/none.sock").c_str());
    EXPECT_EQ(Identify(program), (std::pair<std::string, std::string>{}));
  }
  for (pid_t pid : {outerServer, innerServer}) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  outerSocket.Close();
  EXPECT_FALSE(std::filesystem::exists(outerPath));
}

TEST_F(CopySocketTest, APeerOfAnotherUserGetsNoAnswer) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to ask as another user";
  std::string path = directory + "/copy.sock";
  CopySocket socket;
  ASSERT_TRUE(socket.Listen(path));
  chmod(directory.c_str(), 0755);
  chmod(path.c_str(), 0666);  // only the peer check stands in the way now
  CopyAnswer answer{"HELP", 0x0400, {0x1000, 0x10}, ""};
  auto askAs = [&](uid_t uid) {
    pid_t pid = fork();
    if (pid == 0) {
      if (uid != 0 && setuid(uid) != 0) _exit(3);
      _exit(AskCopy(path) ? 0 : 1);
    }
    int status = 0;
    for (int i = 0; i < 400; ++i) {
      socket.Serve([&] { return std::optional<CopyAnswer>(answer); });
      if (waitpid(pid, &status, WNOHANG) == pid) return WEXITSTATUS(status);
      usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  };
  EXPECT_EQ(askAs(0), 0);
  EXPECT_EQ(askAs(65534), 1);
}

TEST_F(CopySocketTest, ACopyOfAnotherUserIsNotBelieved) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to answer as another user";
  std::string path = directory + "/copy.sock";
  chmod(directory.c_str(), 0777);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    if (setuid(65534) != 0) _exit(3);
    // A stranger's socket that answers anybody as a copy would.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0)
      _exit(4);
    chmod(path.c_str(), 0666);
    if (write(ready[1], "x", 1) != 1) _exit(5);
    const std::string text = "TAVIK-COPY 1 1024 4096 16\nHELP\n\n";
    for (;;) {
      int peer = accept(fd, nullptr, nullptr);
      if (peer < 0) _exit(6);
      if (send(peer, text.data(), text.size(), MSG_NOSIGNAL) < 0) _exit(7);
      close(peer);
    }
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_FALSE(AskCopy(path));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST_F(CopySocketTest, ThePathIsInAPrivateDirectory) {
  std::string warning;
  {
    ScopedVariable runtime("XDG_RUNTIME_DIR", directory.c_str());
    chmod(directory.c_str(), 0700);
    EXPECT_EQ(NewCopySocketPath(warning, directory),
              directory + "/tavik-" + std::to_string(getpid()) + ".sock");
  }
  {
    // A runtime directory others may enter is not used.
    chmod(directory.c_str(), 0755);
    ScopedVariable runtime("XDG_RUNTIME_DIR", directory.c_str());
    std::string path = NewCopySocketPath(warning, directory);
    EXPECT_EQ(path.rfind(directory + "/tavik-" + std::to_string(geteuid()) + "/", 0), 0u) << path;
  }
  EXPECT_EQ(warning, "");
}

// Whatever holds the shared name in the temporary directory, the socket goes
// in a private directory of its own, the user is told why, and the
// directory goes with the socket.
TEST_F(CopySocketTest, ASharedNameTakenByAnythingElseGivesADirectoryOfItsOwn) {
  ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
  const std::string shared = directory + "/tavik-" + std::to_string(geteuid());
  struct TakenCase {
    const char* reason;
    std::function<void()> take;
  } cases[] = {
      {"is a symbolic link", [&] { symlink(directory.c_str(), shared.c_str()); }},
      {"is not a directory", [&] { close(open(shared.c_str(), O_CREAT | O_WRONLY, 0600)); }},
      {"may be entered by other users", [&] { mkdir(shared.c_str(), 0755); }},
      {"belongs to another user",
       [&] {
         mkdir(shared.c_str(), 0700);
         if (chown(shared.c_str(), geteuid() + 1, getegid()) != 0) unlink(shared.c_str());
       }},
  };
  for (const TakenCase& c : cases) {
    c.take();
    struct stat taken {};
    if (lstat(shared.c_str(), &taken) != 0) continue;  // another user's needs root
    std::string warning;
    std::string path = NewCopySocketPath(warning, directory);
    std::string own = path.substr(0, path.rfind('/'));
    EXPECT_EQ(own.rfind(shared + "-", 0), 0u) << path;
    EXPECT_EQ(warning, shared + " " + c.reason + ": the copy socket is in " + own + " instead");
    struct stat info {};
    ASSERT_EQ(lstat(own.c_str(), &info), 0) << c.reason;
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    {
      CopySocket socket;
      ASSERT_TRUE(socket.Listen(path)) << c.reason;
    }
    EXPECT_FALSE(std::filesystem::exists(own)) << "the directory goes with the socket";
    std::filesystem::remove_all(shared);
  }
  // A private directory of the user's own is used as it is, without a word.
  std::string warning;
  EXPECT_EQ(NewCopySocketPath(warning, directory).rfind(shared + "/", 0), 0u);
  EXPECT_EQ(warning, "");
}

}  // namespace
}  // namespace tavik
