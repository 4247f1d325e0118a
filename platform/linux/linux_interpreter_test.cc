// Load-and-execute with a real shell in a temporary directory: where the
// child runs, what reaches it, and what cannot be started.
#include "platform/linux/linux_interpreter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <set>

#include "platform/dos_error.h"
#include "platform/linux/testing/temporary_drive.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

// Records the calls, and whether Ctrl-C and Ctrl-\ would reach the program
// while the terminal changes mode.
class CountingHandoff : public TerminalHandoff {
 public:
  void Suspend() override {
    calls += "suspend ";
    signalsIgnoredAtEachCall.push_back(SignalsIgnored());
  }
  void Resume() override {
    calls += "resume ";
    signalsIgnoredAtEachCall.push_back(SignalsIgnored());
  }
  std::string calls;
  std::vector<bool> signalsIgnoredAtEachCall;

 private:
  static bool SignalsIgnored() {
    struct sigaction interrupt {
    }, quit{};
    sigaction(SIGINT, nullptr, &interrupt);
    sigaction(SIGQUIT, nullptr, &quit);
    return interrupt.sa_handler == SIG_IGN && quit.sa_handler == SIG_IGN;
  }
};

class LinuxInterpreterTest : public ::testing::Test {
 protected:
  int Run(std::string tail, std::vector<std::string> arguments = {},
          std::string program = "C:\\COMMAND.COM") {
    return interpreter.Execute({std::move(program), std::move(tail), std::move(arguments)});
  }

  TemporaryDrive test;
  CountingHandoff handoff;
  LinuxInterpreter interpreter{*test.disk, handoff, "/bin/sh"};
};

TEST_F(LinuxInterpreterTest, RunsInTheDiskCurrentDirectoryWithTheTerminalHandedOver) {
  test.MakeDirectory("Work");
  ASSERT_EQ(test.disk->ChangeDirectory("WORK"), 0);
  char before[PATH_MAX];
  ASSERT_TRUE(getcwd(before, sizeof before));

  EXPECT_EQ(Run("/C pwd -P > where.txt; exit 3"), 0);  // a failing command still ran
  EXPECT_EQ(test.ReadFile("Work/where.txt"), fs::canonical(test.Root() + "/Work").string() + "\n");
  EXPECT_EQ(handoff.calls, "suspend resume ");
  char after[PATH_MAX];
  ASSERT_TRUE(getcwd(after, sizeof after));
  EXPECT_STREQ(before, after);  // the program's own directory never changes

  // Any drive, any case, and blanks before the switch.
  EXPECT_EQ(Run("  /c echo again > again.txt", {}, "d:\\dos\\command.com"), 0);
  EXPECT_EQ(test.ReadFile("Work/again.txt"), "again\n");
}

// Commands come from code page 437 text; the shell gets them in the locale's
// characters (UTF-8), so a name in a command finds its file.
TEST_F(LinuxInterpreterTest, CommandsReachTheShellInTheLocalesCharacters) {
  test.WriteFile("caf\u00e9.txt", "coffee\n");
  EXPECT_EQ(
      Run("/C cat caf\x82.txt > out.txt; printf '%s\\n' >> out.txt", {"\xC9\xCD", "caf\x82*"}), 0);
  EXPECT_EQ(test.ReadFile("out.txt"), "coffee\n\u2554\u2550\ncaf\u00e9.txt\n");
}

TEST_F(LinuxInterpreterTest, ParameterWordsStayLiteralAndOnlyFilePatternsExpand) {
  test.WriteFile("a2.txt", "");
  test.WriteFile("a1.txt", "");
  test.WriteFile("B.dat", "");
  const std::vector<std::string> words = {"x;touch P1", "$(touch P2)", "`touch P3`", "a|touch P4",
                                          "&&",         "'q\"",        ">P5",        "~",
                                          "{a,b}",      "$HOME",       "C:\\*.TXT"};
  std::vector<std::string> arguments = words;
  arguments.insert(arguments.begin() + 2, "*.txt");
  arguments.push_back("*.none");
  EXPECT_EQ(Run("/C printf '%s\\n' >args.txt", arguments), 0);

  std::string expected;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 2) expected += "a1.txt\na2.txt\n";  // sorted, as the shell would list them
    expected += words[i] + "\n";
  }
  expected += "*.none\n";  // a pattern that names nothing stays as typed
  EXPECT_EQ(test.ReadFile("args.txt"), expected);
  EXPECT_EQ(test.Entries(), (std::set<std::string>{"B.dat", "a1.txt", "a2.txt", "args.txt"}));
}

TEST_F(LinuxInterpreterTest, WordsNeverStandWhereACommandWould) {
  for (const char* tail : {"/C >open.txt echo run;", "/C >open.txt echo run &&",
                           "/C >open.txt echo run | ", "/C >open.txt echo run &", "/C {", "/C "}) {
    EXPECT_EQ(Run(tail, {"touch", "PWNED"}), 0) << tail;
    EXPECT_FALSE(test.FileExists("PWNED")) << tail;
  }
  EXPECT_EQ(test.ReadFile("open.txt"), "run\n");
}

TEST_F(LinuxInterpreterTest, AProgramInTheCurrentDirectoryIsFoundByItsName) {
  test.MakeDirectory("UTIL");
  test.WriteFile("UTIL/list.sh", "#!/bin/sh\necho listed > out.txt\n");
  ASSERT_EQ(chmod((test.Root() + "/UTIL/list.sh").c_str(), 0755), 0);
  ASSERT_EQ(test.disk->ChangeDirectory("\\UTIL"), 0);
  EXPECT_EQ(Run("/C list.sh"), 0);
  EXPECT_EQ(test.ReadFile("UTIL/out.txt"), "listed\n");
  ASSERT_EQ(Run("/C echo $PATH > path.txt"), 0);
  std::string path = test.ReadFile("UTIL/path.txt");
  EXPECT_EQ(path.substr(path.rfind(':') + 1), fs::canonical(test.Root() + "/UTIL").string() + "\n");
}

// The shell is asked, where the command would run: its own commands, the
// PATH and the current directory; a name is never read as shell text.
TEST_F(LinuxInterpreterTest, FindsACommandAsTheShellWould) {
  test.MakeDirectory("UTIL");
  test.WriteFile("UTIL/list.sh", "#!/bin/sh\n");
  ASSERT_EQ(chmod((test.Root() + "/UTIL/list.sh").c_str(), 0755), 0);
  for (const char* found : {"ls", "cd", "echo", "/bin/ls"})
    EXPECT_TRUE(interpreter.FindsCommand(found)) << found;
  for (const char* missing : {"no-such-command-here", "list.sh", "$(touch PWNED)", "x;touch PWNED"})
    EXPECT_FALSE(interpreter.FindsCommand(missing)) << missing;
  ASSERT_EQ(test.disk->ChangeDirectory("\\UTIL"), 0);
  EXPECT_TRUE(interpreter.FindsCommand("list.sh"));
  EXPECT_FALSE(test.FileExists("PWNED"));
  EXPECT_FALSE(test.FileExists("UTIL/PWNED"));
  EXPECT_EQ(handoff.calls, "") << "the terminal is not handed over for it";
}

// COMMAND.COM's own DIR: names and patterns matched in either case, listed
// as ls -l does; with more than names and patterns it is the shell's as typed.
TEST_F(LinuxInterpreterTest, DirListsFilesAsDosDoes) {
  test.WriteFile("menu.mnu", "");
  test.WriteFile("TOOLS.MNU", "");
  test.WriteFile("notes.txt", "");
  // What the command writes on the terminal, into a file.
  auto listing = [&](const std::string& tail) {
    std::string path = test.Root() + "/.listing";
    int saved = dup(1);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 1);
    close(file);
    EXPECT_EQ(Run(tail), 0) << tail;
    dup2(saved, 1);
    close(saved);
    return test.ReadFile(".listing");
  };
  std::string menus = listing("/C DIR *.MNU /W");
  EXPECT_NE(menus.find(" menu.mnu\n"), std::string::npos) << menus;
  EXPECT_NE(menus.find(" TOOLS.MNU\n"), std::string::npos) << menus;
  EXPECT_EQ(menus.find("notes.txt"), std::string::npos) << menus;
  EXPECT_EQ(listing("/C dir NOTES.TXT"), listing("/C ls -l notes.txt"));
  EXPECT_EQ(listing("/C DIR *.BAT"), "File Not Found\n");
  // (the shell's own reading: "DIR: not found", on standard error)
  EXPECT_EQ(listing("/C DIR *.MNU; echo typed"), "typed\n");
}

TEST_F(LinuxInterpreterTest, TheCommandLineIsCutAsDosCutsIt) {
  const std::string head = "/C >cut.txt printf %s ";  // 22 characters
  EXPECT_EQ(Run(head + std::string(200, 'x')), 0);
  EXPECT_EQ(test.ReadFile("cut.txt"), std::string(126 - head.size(), 'x'));

  // The parameter's words share the 126 characters: the one that passes the
  // end is cut, those after it are dropped.
  const std::string tail = "/C >args.txt printf '%s\\n'" + std::string(80, ' ');
  EXPECT_EQ(Run(tail, {std::string(10, 'a'), std::string(40, 'b'), "c"}), 0);
  EXPECT_EQ(test.ReadFile("args.txt"),
            std::string(10, 'a') + "\n" + std::string(126 - tail.size() - 12, 'b') + "\n");
}

TEST_F(LinuxInterpreterTest, OtherProgramsRunDirectlyWithTheTailAsWords) {
  test.WriteFile("Bin/Tool", "#!/bin/sh\nfor w in \"$@\"; do echo \"[$w]\"; done > tool.txt\n");
  chmod((test.Root() + "/Bin/Tool").c_str(), 0755);
  test.WriteFile("one.txt", "");
  EXPECT_EQ(Run("first  $HOME", {"*.txt"}, "C:\\BIN\\TOOL"), 0);
  EXPECT_EQ(test.ReadFile("tool.txt"), "[first]\n[$HOME]\n[one.txt]\n");
}

TEST_F(LinuxInterpreterTest, WhatCannotBeStartedGivesItsDosError) {
  LinuxInterpreter missingShell(*test.disk, handoff, "/no/such/shell");
  EXPECT_EQ(missingShell.Execute({"C:\\COMMAND.COM", "/C echo hi > hi.txt", {}}),
            dos::kFileNotFound);
  LinuxInterpreter unknownShell(*test.disk, handoff, "no-such-shell-on-the-path");
  EXPECT_EQ(unknownShell.Execute({"C:\\COMMAND.COM", "/C echo hi > hi.txt", {}}),
            dos::kFileNotFound);
  EXPECT_EQ(Run("", {}, "C:\\NOPROG.EXE"), dos::kFileNotFound);
  EXPECT_EQ(Run("", {}, "Q:\\TOOL.EXE"), dos::kFileNotFound);
  EXPECT_EQ(handoff.calls, "suspend resume suspend resume suspend resume suspend resume ");

  test.MakeDirectory("Gone");
  ASSERT_EQ(test.disk->ChangeDirectory("GONE"), 0);
  fs::remove(fs::path(test.Root()) / "Gone");
  EXPECT_EQ(Run("/C echo hi > hi.txt"), dos::kPathNotFound);
  EXPECT_FALSE(test.FileExists("hi.txt"));
}

TEST_F(LinuxInterpreterTest, CtrlCReachesTheChildButNotTheProgram) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  // The child interrupts the program and then itself: the program lives on,
  // the child (with the default handling) stops at once.
  EXPECT_EQ(Run("/C kill -INT $PPID; kill -QUIT $PPID; kill -INT $$; echo survived > child.txt"),
            0);
  EXPECT_FALSE(test.FileExists("child.txt"));
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);  // the program's handling is back
  // The terminal is in its normal mode, where its keys send these signals,
  // only while they are ignored.
  EXPECT_EQ(handoff.signalsIgnoredAtEachCall, (std::vector<bool>{true, true}));
}

// On a terminal whose foreground is the program's group (a job of a shell),
// the child runs as a group of its own that has the terminal, so the
// terminal's Ctrl-C, Ctrl-\ and Ctrl-Z reach it alone; one stopped goes on
// at once; and the terminal comes back to the program after.
TEST_F(LinuxInterpreterTest, TheChildIsAJobOfItsOwnWithTheTerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  pid_t session = fork();
  if (session == 0) {
    close(master);
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(10);
    LinuxInterpreter onTerminal(*test.disk, handoff, "/bin/sh", slave);
    int error = onTerminal.Execute(
        {"C:\\COMMAND.COM",
         "/C cut -d' ' -f5,8 /proc/$$/stat > job.txt; kill -TSTP $$; echo went on > on.txt",
         {}});
    if (error != 0) _exit(11);
    _exit(tcgetpgrp(slave) == getpgrp() ? 0 : 12);
  }
  close(slave);
  int status = 0;
  for (int waited = 0; waitpid(session, &status, WNOHANG) == 0; waited += 10) {
    if (waited > 10000) {
      kill(session, SIGKILL);
      ADD_FAILURE() << "the run never ended";
    }
    usleep(10000);
  }
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string job = test.ReadFile("job.txt");
  std::string group = job.substr(0, job.find(' '));
  EXPECT_EQ(job, group + " " + group + "\n") << "its own group, the terminal's foreground";
  EXPECT_NE(group, std::to_string(session));
  EXPECT_EQ(test.ReadFile("on.txt"), "went on\n");
}

}  // namespace
}  // namespace tavik
