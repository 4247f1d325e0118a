// Load-and-execute on Linux: fork, then in the child the directory, the
// signals, the file patterns of the arguments and exec; a close-on-exec pipe
// tells the parent whether the exec happened.
#include "platform/linux/linux_interpreter.h"

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "platform/text.h"

namespace tavik {

namespace {

// DOS hands a program at most 126 characters of command line.
constexpr std::size_t kMaxTail = 126;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True for COMMAND.COM in any directory of any drive, in any case.
bool IsCommandInterpreter(std::string_view program) {
  std::size_t cut = program.find_last_of("\\/:");
  if (cut != std::string_view::npos) program.remove_prefix(cut + 1);
  return UpperCaseText(program, 16) == "COMMAND.COM";
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The words of the parameter, cut so that with the tail they make no more
// than DOS would pass: a word that does not fit is cut, the rest are dropped.
std::vector<std::string> FittingArguments(const std::vector<std::string>& arguments,
                                          std::size_t tailLength) {
  std::vector<std::string> fitting;
  std::size_t room = kMaxTail - tailLength;
  for (const std::string& word : arguments) {
    if (room < 2) break;
    fitting.push_back(word.substr(0, room - 1));
    room -= 1 + fitting.back().size();
  }
  return fitting;
}

// True when a word appended to the command would be read as a command.
bool EndsOpenForACommand(std::string_view command) {
  while (!command.empty() && IsBlank(command.back())) command.remove_suffix(1);
  return command.empty() ||
         std::string_view(";&|({\n\r").find(command.back()) != std::string_view::npos;
}

// COMMAND.COM's own DIR, which no Linux shell has: "DIR" (in any case) with
// nothing but names and patterns after it lists those files as ls -l does,
// the letters matched in either case as on DOS ("DIR *.MNU" lists menu.mnu
// too), or says "File Not Found". A switch such as /W is passed over; any
// other command, or one with more than names and patterns, stays as typed.
std::optional<std::string> DirCommand(std::string_view command) {
  std::vector<std::string> words = SplitAtBlanks(command);
  if (words.empty() || UpperCaseText(words[0], 4) != "DIR") return std::nullopt;
  std::string listing = "ls -l --";
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (word.size() == 2 && word[0] == '/' && IsLetterOrDigit(static_cast<uint8_t>(word[1])))
      continue;
    listing += ' ';
    for (char c : word) {
      auto byte = static_cast<uint8_t>(c);
      if (IsLetterOrDigit(byte) && !IsDigit(byte)) {
        listing += '[';
        listing += static_cast<char>(byte | 0x20);
        listing += static_cast<char>(UpperCase(byte));
        listing += ']';
      } else if (IsDigit(byte) || std::string_view("._-*?/").find(c) != std::string_view::npos) {
        listing += c;
      } else {
        return std::nullopt;
      }
    }
  }
  return listing + " 2>/dev/null || echo File Not Found";
}

// The search path of a run in `directory`: as on DOS, a program in the
// current directory is found by its name alone (a menu item such as
// \UTIL\LIST.COM runs LIST.COM in C:\UTIL); the directory is searched after
// the usual places, so it hides no command.
std::string SearchPathIn(const std::string& directory) {
  const char* searchPath = std::getenv("PATH");
  std::string path = searchPath && *searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
  return path + ":" + directory;
}

// What the child is to run; `patterns` are appended to `argv` once the
// child stands in its directory, each expanded as a file pattern only.
struct Launch {
  std::string program;
  bool searchPath = false;
  std::vector<std::string> argv;
  std::vector<std::string> patterns;
};

Launch LaunchOfPcText(const ExecRequest& request, LinuxDisk& disk, const std::string& shell) {
  Launch launch;
  std::string tail = request.tail.substr(0, kMaxTail);
  std::vector<std::string> arguments = FittingArguments(request.arguments, tail.size());
  if (!IsCommandInterpreter(request.program)) {
    launch.program = disk.LinuxPathOf(request.program);
    launch.argv.push_back(launch.program);
    for (std::string& word : SplitAtBlanks(tail)) launch.argv.push_back(std::move(word));
    launch.patterns = std::move(arguments);
    return launch;
  }
  launch.program = shell;
  launch.searchPath = shell.find('/') == std::string::npos;
  launch.argv.push_back(shell);
  std::string_view rest = tail;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  // Without "/C" COMMAND.COM stays for the user to type at: so does the shell.
  if (rest.size() < 2 || rest[0] != '/' || UpperCase(static_cast<uint8_t>(rest[1])) != 'C')
    return launch;
  rest.remove_prefix(2);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  std::string command(rest);
  if (std::optional<std::string> listing = DirCommand(command)) command = *listing;
  launch.argv.push_back("-c");
  // The parameter's words reach the command as "$@", never through the
  // shell's reading of the command. Where "$@" would stand as a command of
  // its own (no command, or one ending in ";", "&", "|", "(", "{" or a line
  // end) the words would choose what runs: then they are left out.
  if (!arguments.empty() && !EndsOpenForACommand(command)) {
    launch.argv.push_back(command + " \"$@\"");
    launch.argv.push_back("sh");
    launch.patterns = std::move(arguments);
  } else {
    launch.argv.push_back(command);
  }
  return launch;
}

// The command and its words are code page 437 text of the menus or the
// editor; the shell and the programs read the locale's characters (a menu
// line "type caf\x82.txt" names café.txt).
Launch LaunchOf(const ExecRequest& request, LinuxDisk& disk, const std::string& shell) {
  Launch launch = LaunchOfPcText(request, disk, shell);
  for (std::size_t i = 1; i < launch.argv.size(); ++i)
    launch.argv[i] = disk.LocaleNameOf(launch.argv[i]);
  for (std::string& pattern : launch.patterns) pattern = disk.LocaleNameOf(pattern);
  return launch;
}

// Each pattern as the files it names, in order; one that names none stays as
// typed. No tilde, brace, variable or quote is read, and "\" is an ordinary
// character.
void ExpandPatterns(const std::vector<std::string>& patterns, std::vector<std::string>& argv) {
  for (const std::string& pattern : patterns) {
    glob_t found{};
    if (glob(pattern.c_str(), GLOB_NOESCAPE, nullptr, &found) == 0) {
      for (std::size_t i = 0; i < found.gl_pathc; ++i) argv.emplace_back(found.gl_pathv[i]);
    } else {
      argv.push_back(pattern);
    }
    globfree(&found);
  }
}

// What went wrong in the child before it could run the program.
struct ChildFailure {
  int dosError;
};

[[noreturn]] void RunChild(Launch& launch, const std::string& directory, int reportFd) {
  auto fail = [reportFd](int dosError) {
    ChildFailure failure{dosError};
    ssize_t ignored = write(reportFd, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
  };
  // The child is interrupted by Ctrl-C and Ctrl-\ as any program is.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
    sigaction(signal, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (chdir(directory.c_str()) != 0) fail(dos::kPathNotFound);
  setenv("PATH", SearchPathIn(directory).c_str(), 1);
  ExpandPatterns(launch.patterns, launch.argv);
  std::vector<char*> argv;
  for (std::string& word : launch.argv) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (launch.program.empty()) fail(dos::kFileNotFound);
  if (launch.searchPath)
    execvp(launch.program.c_str(), argv.data());
  else
    execv(launch.program.c_str(), argv.data());
  fail(dos::kFileNotFound);
  _exit(127);
}

// Signals the program ignores while a child runs, its own handling put back
// afterwards.
class IgnoredWhileAChildRuns {
 public:
  IgnoredWhileAChildRuns() = default;
  ~IgnoredWhileAChildRuns() {
    for (auto& [signal, action] : saved_) sigaction(signal, &action, nullptr);
  }
  IgnoredWhileAChildRuns(const IgnoredWhileAChildRuns&) = delete;
  IgnoredWhileAChildRuns& operator=(const IgnoredWhileAChildRuns&) = delete;

  void Ignore(std::initializer_list<int> signals) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : signals) {
      saved_.push_back({signal, {}});
      sigaction(signal, &ignore, &saved_.back().second);
    }
  }

 private:
  std::vector<std::pair<int, struct sigaction>> saved_;
};

// True when this program's group has the terminal: a child can then be
// given it, as a job-control shell gives it to a job.
bool OwnsTerminal(int terminalFd) {
  pid_t foreground = tcgetpgrp(terminalFd);
  return foreground > 0 && foreground == getpgrp();
}

// Makes the child a process group of its own and the terminal's foreground
// group, while it waits to run; false (the child back in this program's
// group) when the terminal does not take it.
bool GiveTerminal(int terminalFd, pid_t child) {
  if (setpgid(child, child) != 0) return false;
  if (tcsetpgrp(terminalFd, child) == 0) return true;
  setpgid(child, getpgrp());
  return false;
}

// Waits for the child to end. One stopped (Ctrl-Z, or a stop from outside)
// goes on at once, with the programs it started: nobody would ever continue
// it, and the menus would wait for it for good.
void WaitForChild(pid_t child, bool ownGroup) {
  int status = 0;
  for (;;) {
    pid_t waited = waitpid(child, &status, WUNTRACED);
    if (waited < 0 && errno == EINTR) continue;
    if (waited == child && WIFSTOPPED(status)) {
      // Without a group of its own the child's programs share this one's.
      kill(ownGroup ? -child : 0, SIGCONT);
      continue;
    }
    return;
  }
}

}  // namespace

LinuxInterpreter::LinuxInterpreter(LinuxDisk& disk, TerminalHandoff& handoff, std::string shell,
                                   int terminalFd)
    : disk_(disk), handoff_(handoff), shell_(std::move(shell)), terminalFd_(terminalFd) {}

std::string LinuxInterpreter::ShellFromEnvironment() {
  const char* shell = std::getenv("TAVIK_SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

int LinuxInterpreter::Execute(const ExecRequest& request) {
  Launch launch = LaunchOf(request, disk_, shell_);
  std::string directory = disk_.CurrentLinuxDirectory();
  int report[2], go[2];
  if (pipe2(report, O_CLOEXEC) != 0) return dos::kNotEnoughMemory;
  if (pipe2(go, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return dos::kNotEnoughMemory;
  }
  // The terminal's Ctrl-C, Ctrl-\ and Ctrl-Z reach its foreground group: the
  // child's alone, as a job of a shell, never this program or the one that
  // started it.
  bool handOver = OwnsTerminal(terminalFd_);
  int result = dos::kOk;
  // Ctrl-Z never stops the program: a stopped program would hand the
  // terminal to the shell it was started from, and a kiosk menu would be
  // left. The terminal is taken back from the background.
  IgnoredWhileAChildRuns ignored;
  ignored.Ignore({SIGTSTP, SIGTTOU});
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    close(go[1]);
    // Waits until it has the terminal, in its normal mode.
    char byte;
    while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
    }
    RunChild(launch, directory, report[1]);
  }
  close(report[1]);
  close(go[0]);
  if (child < 0) {
    close(go[1]);
    close(report[0]);
    return dos::kNotEnoughMemory;
  }
  // The terminal changes hands while in raw mode, where none of its keys
  // sends a signal: no Ctrl-C or Ctrl-Z reaches the wrong group meanwhile.
  bool ownGroup = handOver && GiveTerminal(terminalFd_, child);
  // Without the terminal of its own, the child shares the terminal's Ctrl-C
  // and Ctrl-\ with this program, and they must end only the child.
  if (!ownGroup) ignored.Ignore({SIGINT, SIGQUIT});
  handoff_.Suspend();
  close(go[1]);
  ChildFailure failure{};
  ssize_t got;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof failure)) result = failure.dosError;
  close(report[0]);
  WaitForChild(child, ownGroup);
  handoff_.Resume();
  if (ownGroup) tcsetpgrp(terminalFd_, getpgrp());
  return result;
}

bool LinuxInterpreter::FindsCommand(std::string_view name) {
  // The shell that runs the commands is asked, in the directory they run in
  // and with their search path: it knows its own commands too. The name is
  // its argument, never part of what it reads.
  std::string word = disk_.LocaleNameOf(std::string(name));
  std::string directory = disk_.CurrentLinuxDirectory();
  std::string path = SearchPathIn(directory);
  std::vector<std::string> argv = {shell_, "-c", "command -v -- \"$1\" >/dev/null 2>&1", "sh",
                                   word};
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    if (chdir(directory.c_str()) != 0) _exit(127);
    setenv("PATH", path.c_str(), 1);
    std::vector<char*> words;
    for (std::string& w : argv) words.push_back(w.data());
    words.push_back(nullptr);
    if (shell_.find('/') == std::string::npos)
      execvp(shell_.c_str(), words.data());
    else
      execv(shell_.c_str(), words.data());
    _exit(127);
  }
  if (child < 0) return true;  // cannot tell
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tavik
