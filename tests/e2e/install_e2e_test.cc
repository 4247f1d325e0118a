// The programs as a Debian user meets them before and after an install:
// --help, --version and bad options without a terminal, the manual pages, and
// an install into a prefix that is then moved, whose editor still finds its
// help files beside itself.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program with no terminal at all: standard input from /dev/null,
// standard output and error into files.
Outcome RunWithoutTerminal(const std::vector<std::string>& argv, const TempDirectory& dir) {
  fs::path out = fs::path(dir.Path()) / "stdout", err = fs::path(dir.Path()) / "stderr";
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    setsid();  // no controlling terminal either
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
}

TEST(InstallE2e, HelpVersionAndBadOptionsNeedNoTerminal) {
  TempDirectory dir;
  for (const char* program : {TavikProgram(), TavikedProgram()}) {
    std::string name = fs::path(program).filename().string();
    SCOPED_TRACE(name);
    Outcome help = RunWithoutTerminal({program, "--help"}, dir);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.out.find('\x1b'), std::string::npos) << "no screen codes";
    EXPECT_EQ(help.err, "");

    Outcome version = RunWithoutTerminal({program, "--version"}, dir);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, name + " " + TAVIK_E2E_VERSION + "\n");
    EXPECT_EQ(version.err, "");

    for (const char* bad : {"-x", "--colour", "-M"}) {
      Outcome refused = RunWithoutTerminal({program, bad}, dir);
      EXPECT_EQ(refused.exitCode, 1) << bad;
      EXPECT_EQ(refused.out, "") << bad;
      EXPECT_EQ(refused.err, name + ": unknown option '" + bad + "'\nTry '" + name +
                                 " --help' for more information.\n");
    }
  }
}

TEST(InstallE2e, TheModeLettersAndFileNamesStillReachThePrograms) {
  TempDirectory dir;
  dir.Write("MENU.MNU", "Options menu\r\n");
  TmuxSession tavik({TavikProgram(), "m", "extra"}, {.workingDirectory = dir.Path()});
  ASSERT_TRUE(tavik.WaitForText("Options menu"));
  tavik.SendKeys({"M-x"});
  EXPECT_EQ(tavik.WaitForExit(), 0);

  dir.Write("-DASH.TXT", "a file whose name begins with a dash\r\n");
  TmuxSession editor(
      {TavikedProgram(), "--", "-DASH.TXT"},
      {.workingDirectory = dir.Path(), .environment = {{"TAVIK_DRIVE_C", dir.Path()}}});
  ASSERT_TRUE(editor.WaitForText("a file whose name begins with a dash"));
  editor.SendKeys({"Escape"});
}

TEST(InstallE2e, ManualPagesFormatWithoutWarnings) {
  if (std::system("command -v man >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "man (man-db) is not installed";
  TempDirectory dir;
  for (const char* page : {"tavik.1", "taviked.1", "tavik-menu.5"}) {
    std::string path = std::string(TAVIK_E2E_SOURCE_DIR) + "/docs/" + page;
    Outcome formatted = RunWithoutTerminal({"man", "--warnings", "-l", path}, dir);
    EXPECT_EQ(formatted.exitCode, 0) << page;
    EXPECT_EQ(formatted.err, "") << page;
    EXPECT_NE(formatted.out.find("NAME"), std::string::npos) << page;
  }
}

// Installs the build into PREFIX, moves PREFIX elsewhere, and starts the
// moved editor where nothing else offers help files but a decoy named by
// TAVIK_HELP_DIR: F1 must open the moved install's own E1.HLP.
TEST(InstallE2e, AMovedInstallFindsItsOwnHelpFiles) {
  TempDirectory root;
  fs::path first = fs::path(root.Path()) / "first", moved = fs::path(root.Path()) / "moved";
  std::string install = std::string("\"") + TAVIK_E2E_CMAKE + "\" --install \"" +
                        TAVIK_E2E_BUILD_DIR + "\" --prefix \"" + first.string() + "\" >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  for (const char* file : {"bin/tavik", "bin/taviked", "share/tavik/E1.HLP", "share/tavik/E2.HLP",
                           "share/man/man1/tavik.1.gz", "share/man/man1/taviked.1.gz",
                           "share/man/man5/tavik-menu.5.gz", "share/doc/tavik/menu-files.md",
                           "share/doc/tavik/examples/MENU.MNU", "share/doc/tavik/copyright"})
    EXPECT_TRUE(fs::exists(first / file)) << file;
  EXPECT_EQ(ReadAll(first / "share/tavik/E1.HLP"),
            ReadAll(fs::path(TAVIK_E2E_SOURCE_DIR) / "demo/E1.HLP"));
  fs::rename(first, moved);
  // The moved install's help file, marked so that the screen tells which file opened.
  std::ofstream(moved / "share/tavik/E1.HLP", std::ios::binary | std::ios::trunc)
      << "E1.HLP of the moved install\r\n";

  TempDirectory work, decoy;
  work.Write("TEXT.TXT", "some text\r\n");
  decoy.Write("E1.HLP", "E1.HLP of TAVIK_HELP_DIR\r\n");
  TmuxSession editor(
      {(moved / "bin/taviked").string(), "TEXT.TXT"},
      {.workingDirectory = work.Path(), .environment = {{"TAVIK_HELP_DIR", decoy.Path()}}});
  ASSERT_TRUE(editor.WaitForText("F1=help"));
  editor.SendKeys({"F1"});
  ASSERT_TRUE(editor.WaitForText("E1.HLP of the moved install"));
  EXPECT_EQ(editor.Screen().find("TAVIK_HELP_DIR"), std::string::npos);
  editor.Kill();

  // A user of the install without a menu of their own is shown the examples,
  // and the examples check clean.
  TmuxSession menus({(moved / "bin/tavik").string(), "M"}, {.workingDirectory = work.Path()});
  EXPECT_EQ(menus.WaitForExit(), 1);
  std::string told = menus.Screen();  // the long path wraps on the terminal
  told.erase(std::remove(told.begin(), told.end(), '\n'), told.end());
  EXPECT_NE(told.find("Examples to start from are in " +
                      (moved / "share/doc/tavik/examples").string() + ":copy them"),
            std::string::npos)
      << menus.Screen();
  TempDirectory examples;
  examples.CopyFrom((moved / "share/doc/tavik/examples").string());
  Outcome checked =
      RunWithoutTerminal({(moved / "bin/tavik").string(), "--check", examples.Path() + "/MENU.MNU",
                          examples.Path() + "/HELP.MNU"},
                         examples);
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;

  // Without the install beside it (the build tree), TAVIK_HELP_DIR is the place.
  TmuxSession built(
      {TavikedProgram(), "TEXT.TXT"},
      {.workingDirectory = work.Path(), .environment = {{"TAVIK_HELP_DIR", decoy.Path()}}});
  ASSERT_TRUE(built.WaitForText("F1=help"));
  built.SendKeys({"F1"});
  EXPECT_TRUE(built.WaitForText("E1.HLP of TAVIK_HELP_DIR"));
}

}  // namespace
}  // namespace tavik::e2e
