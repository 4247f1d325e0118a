// The editor's F10 through a real print spooler: a CUPS scheduler of the
// test's own (its socket, spool and logs in a scratch directory) with a PDF
// printer as the default queue, keeping the files of its jobs. The spooler's
// text filter reads UTF-8, so the job must hold the art as UTF-8, not as code
// page 437 bytes. Skipped, with the reason, where CUPS or its PDF printer is
// missing or the scheduler cannot start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace tavik::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& program) {
  std::string line = "PATH=\"$PATH:/usr/sbin:/sbin\" command -v " + program + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Polls until `done` holds or the limit passes.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// Runs a command to its end; true when it exited with 0.
bool Run(const std::vector<std::string>& argv, const std::string& server) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("CUPS_SERVER", server.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A scheduler of the test's own with the queue PDF (the cups-pdf printer) as
// its default; `reason` says why it is not there when it could not start.
class Spooler {
 public:
  explicit Spooler(const TempDirectory& dir) : root_(fs::path(dir.Path()) / "cups") {
    for (const char* program : {"cupsd", "lpadmin", "lp"})
      if (!OnPath(program)) {
        reason_ = std::string(program) + " is not installed (CUPS)";
        return;
      }
    const std::string ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
    if (!fs::exists(ppd) || !fs::exists("/usr/lib/cups/backend/cups-pdf")) {
      reason_ = "the cups-pdf printer is not installed";
      return;
    }
    for (const char* sub : {"spool", "tmp", "cache", "state", "ppd"})
      fs::create_directories(root_ / sub);
    // Filters run as another user and write their scratch files here.
    fs::permissions(root_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    server_ = (root_ / "cups.sock").string();
    std::ofstream(root_ / "cupsd.conf")
        << "Listen " << server_ << "\nLogLevel info\nPreserveJobFiles Yes\n"
        << "PreserveJobHistory Yes\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
        << "Printcap " << (root_ / "printcap").string() << "\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
        << "</Policy>\n";
    std::ofstream(root_ / "cups-files.conf")
        << "ServerRoot " << root_.string() << "\nRequestRoot " << (root_ / "spool").string()
        << "\nTempDir " << (root_ / "tmp").string() << "\nCacheDir " << (root_ / "cache").string()
        << "\nStateDir " << (root_ / "state").string() << "\nErrorLog "
        << (root_ / "error_log").string() << "\nAccessLog " << (root_ / "access_log").string()
        << "\nPageLog " << (root_ / "page_log").string() << "\nSandboxing Relaxed\n"
        << "SystemGroup root\n";
    pid_ = fork();
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      setpgid(0, 0);
      setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
      std::string conf = (root_ / "cupsd.conf").string();
      std::string files = (root_ / "cups-files.conf").string();
      execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!WaitUntil([&] { return fs::exists(server_) || Exited(); }, std::chrono::seconds(20)) ||
        !fs::exists(server_)) {
      reason_ = "the CUPS scheduler did not start: " + ReadFile(root_ / "error_log");
      return;
    }
    // The socket is there before the scheduler answers on it.
    if (!WaitUntil(
            [&] {
              return Run({"lpstat", "-r"}, server_);
            },
            std::chrono::seconds(20)) ||
        !Run({"lpadmin", "-p", "PDF", "-E", "-v", "cups-pdf:/", "-P", ppd}, server_) ||
        !Run({"lpadmin", "-d", "PDF"}, server_)) {
      reason_ =
          "the CUPS scheduler would not set up the PDF queue: " + ReadFile(root_ / "error_log");
    }
  }
  ~Spooler() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  const std::string& Reason() const { return reason_; }
  const std::string& Server() const { return server_; }
  // The document of the first job, as the spooler keeps it; empty until then.
  std::string FirstJobFile() const { return ReadFile(root_ / "spool" / "d00001-001"); }

 private:
  bool Exited() {
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == pid_;
  }

  fs::path root_;
  std::string server_;
  std::string reason_;
  pid_t pid_ = -1;
};

// A box and an accented word in both encodings a file comes in: the job holds its
// glyphs in UTF-8 either way.
TEST(PrintSpoolerE2e, TheEditorsPrintReachesTheSpoolerInUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"code page 437", "\xC9\xCD\xCD\xBB Caf\x82\r\n\xC8\xCD\xCD\xBC\r\n"},
      {"UTF-8", "\u2554\u2550\u2550\u2557 Caf\u00e9\n\u255a\u2550\u2550\u255d\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    Spooler spooler(dir);
    if (!spooler.Reason().empty()) GTEST_SKIP() << spooler.Reason();
    dir.Write("ART.TXT", c.bytes);
    TmuxSession editor({TavikedProgram(), "ART.TXT"},
                       {.workingDirectory = dir.Path(),
                        .environment = {{"TAVIK_DRIVE_C", dir.Path()},
                                        {"CUPS_SERVER", spooler.Server()},
                                        {"TAVIK_PRINTER", "lp"},
                                        {"LANG", "C.UTF-8"}},
                        .unset = {"LC_ALL", "LC_CTYPE"}});
    ASSERT_TRUE(editor.WaitForText("\u2554\u2550\u2550\u2557 Caf\u00e9"));
    editor.SendKeys({"F10"});
    ASSERT_TRUE(editor.WaitForText("You want to print ART.TXT"));
    editor.SendText("y");
    const std::string printed =
        "\u2554\u2550\u2550\u2557 Caf\u00e9\r\n\u255a\u2550\u2550\u255d\r\n";
    WaitUntil([&] { return spooler.FirstJobFile() == printed; });
    EXPECT_EQ(spooler.FirstJobFile(), printed);
  }
}

}  // namespace
}  // namespace tavik::e2e
