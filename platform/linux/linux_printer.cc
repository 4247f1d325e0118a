// The printer on Linux: the print command fed through a pipe, or the printer file.
#include "platform/linux/linux_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tavik {

namespace {

// Pipes each document to a shell command, or appends it to a file. Print turns to the file when no
// command is set or PrintThroughCommand returns false, and then writes the whole document, even if
// the command had already read part of it. SettingsFromEnvironment makes both choices, with OnPath
// looking for a regular, executable file.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (true) {
    std::size_t colon = rest.find(':');
    std::string directory(rest.substr(0, colon));
    // An empty entry means the current directory: "/bin:" gives "/bin" and then ".".
    if (directory.empty()) directory = ".";
    std::string candidate = directory + "/" + program;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

PrinterSettings LinuxPrinter::SettingsFromEnvironment() {
  PrinterSettings settings;
  if (const char* command = std::getenv("TAVIK_PRINTER"))
    settings.command = command;
  else if (OnPath("lp"))
    settings.command = "lp";
  if (const char* file = std::getenv("TAVIK_PRINTER_FILE"); file && *file) {
    settings.file = file;
  } else {
    const char* home = std::getenv("HOME");
    settings.file = home && *home ? std::string(home) + "/LPT1.TXT" : "LPT1.TXT";
  }
  return settings;
}

void LinuxPrinter::Print(std::string_view document) {
  if (!settings_.command.empty() && PrintThroughCommand(document)) return;
  AppendToFile(document);
}

bool LinuxPrinter::PrintThroughCommand(std::string_view document) {
  int feed[2];
  // Close-on-exec keeps the write end out of the command, which would otherwise hold its own input
  // open and never see its end.
  if (pipe2(feed, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    int quiet = open("/dev/null", O_WRONLY);
    if (dup2(feed[0], 0) < 0 || quiet < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0) _exit(127);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    // Ignored signals stay ignored across exec, so the command gets the default handling back
    // first.
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE}) sigaction(signal, &standard, nullptr);
    execl("/bin/sh", "sh", "-c", settings_.command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's read end closed, writing to a command that has gone fails instead of
  // blocking on a full pipe.
  close(feed[0]);
  if (child < 0) {
    close(feed[1]);
    return false;
  }
  // A command that stops reading must not end the program.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &before);
  bool written = WriteAll(feed[1], document);
  // Must come before the wait: a command that reads to the end of its input would not finish while
  // this end is open.
  close(feed[1]);
  sigaction(SIGPIPE, &before, nullptr);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // Exit status 0 is not enough: if the command quit before taking everything, the failed write
  // still sends the document to the file.
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LinuxPrinter::AppendToFile(std::string_view document) {
  // The printer cannot answer with an error: a file that cannot be written
  // loses the document as a printer that is off would.
  int fd = open(settings_.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  WriteAll(fd, document);
  close(fd);
}

}  // namespace tavik
