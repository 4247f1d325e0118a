// Help mode's host side by side with what a user would use instead, in one
// run, each in a pseudo-terminal of its own that this program drains as a
// fast terminal would:
//   1. `cat` of a 100 MB file through a bare pty, through `tavik H`, and
//      through tmux: seconds and MB/s, and the ratios (the aim: tavik H at
//      least as fast as tmux, and within 1.3x of the bare pty);
//   2. the hotkey to the pop-up drawn (the aim: under 16 ms), median of 20;
//   3. an idle shell for N seconds under `tavik H` and under tmux: the CPU
//      time and the wake-ups (context switches) of the host (the aim: none).
//
//   build/release/bench/help_mode_bench path/to/tavik [megabytes] [idle seconds]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int master = -1;
};

Child Start(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  Child child;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Reads until `text` shows in what the child writes (true), or it ends.
bool ReadUntil(Child& child, const std::string& text, std::string* seen = nullptr) {
  std::string tail;
  char buffer[65536];
  while (true) {
    struct pollfd in = {child.master, POLLIN, 0};
    if (poll(&in, 1, 10000) <= 0) return false;  // nothing for ten seconds: it is not coming
    ssize_t n = read(child.master, buffer, sizeof buffer);
    if (n <= 0) return false;
    tail.append(buffer, static_cast<std::size_t>(n));
    if (tail.find(text) != std::string::npos) {
      if (seen) *seen = tail;
      return true;
    }
    if (tail.size() > 1 << 20) tail.erase(0, tail.size() - text.size());
  }
}

// Drains the child's output until it ends; the bytes read.
uint64_t Drain(Child& child) {
  uint64_t total = 0;
  char buffer[65536];
  while (true) {
    ssize_t n = read(child.master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<uint64_t>(n);
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.master);
  return total;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string MakeData(std::size_t megabytes) {
  // Text lines with a colour change now and then, as build logs and listings have.
  std::mt19937 random(7);
  std::string data;
  data.reserve(megabytes << 20);
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789 .,:;-_/";
  while (data.size() < (megabytes << 20)) {
    std::size_t length = 20 + random() % 100;
    if (random() % 8 == 0) data += "\x1b[1;32m";
    for (std::size_t i = 0; i < length; ++i) data += letters[random() % (sizeof letters - 1)];
    if (random() % 8 == 0) data += "\x1b[0m";
    data += '\n';
  }
  return data;
}

struct Usage {
  double cpuSeconds = 0;
  long wakeUps = 0;
};

Usage UsageOf(pid_t pid) {
  Usage usage;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  std::vector<std::string> fields;
  while (stat >> field) fields.push_back(field);
  if (fields.size() > 15) {
    usage.cpuSeconds =
        (std::stod(fields[13]) + std::stod(fields[14])) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) usage.wakeUps += std::stol(line.substr(24));
    if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      usage.wakeUps += std::stol(line.substr(27));
  }
  return usage;
}

bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/tavik [megabytes] [idle seconds]\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  char* absolute = realpath(argv[1], nullptr);
  if (absolute == nullptr) {
    std::fprintf(stderr, "no program at %s\n", argv[1]);
    return 2;
  }
  std::string tavik = absolute;
  std::free(absolute);
  std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100;
  int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 60;
  char pattern[] = "/tmp/tavik-bench-XXXXXX";
  std::string dir = mkdtemp(pattern);
  std::string data = dir + "/data.txt";
  WriteFile(data, MakeData(megabytes));
  WriteFile(dir + "/HELP.MNU", std::string(24, '\n') + "Benchmark menu\r\n");
  WriteFile(dir + "/cat.sh", "#!/bin/sh\nexec cat " + data + "\n");
  chmod((dir + "/cat.sh").c_str(), 0700);
  if (chdir(dir.c_str()) != 0) return 1;
  std::vector<std::string> env = {"TERM=xterm-256color", "XDG_RUNTIME_DIR=" + dir,
                                  "TAVIK_DRIVE_C=" + dir, "SHELL=" + dir + "/cat.sh"};
  bool tmux = HaveTmux();

  std::printf("cat of %zu MB\n", megabytes);
  uint64_t expected = static_cast<uint64_t>(megabytes) << 20;
  auto time = [&](const std::vector<std::string>& command) {
    auto start = Clock::now();
    Child child = Start(command, env);
    uint64_t bytes = Drain(child);
    double seconds = Seconds(start);
    // tmux draws the screen instead of passing every byte on.
    if (bytes < expected && command[0] != "tmux") {
      std::printf("  (%s wrote only %llu bytes)\n", command[0].c_str(),
                  static_cast<unsigned long long>(bytes));
    }
    return std::pair{seconds, bytes};
  };
  auto [bare, bareBytes] = time({"cat", data});
  std::printf("  bare pty  %7.2f s  %7.1f MB/s\n", bare, static_cast<double>(megabytes) / bare);
  auto [hosted, hostedBytes] = time({tavik, "H"});
  std::printf("  tavik H   %7.2f s  %7.1f MB/s  (%.2fx the bare pty)\n", hosted,
              static_cast<double>(megabytes) / hosted, hosted / bare);
  if (tmux) {
    auto [viaTmux, tmuxBytes] =
        time({"tmux", "-L", "tavik-bench", "-f", "/dev/null", "new-session", "cat " + data});
    std::printf("  tmux      %7.2f s  %7.1f MB/s  (tavik H takes %.2fx tmux's time)\n", viaTmux,
                static_cast<double>(megabytes) / viaTmux, hosted / viaTmux);
  } else {
    std::printf("  tmux      skipped: tmux is not installed\n");
  }

  // The hotkey: Esc n, then the pop-up's prompt line drawn.
  env.back() = "SHELL=/bin/sh";
  Child host = Start({tavik, "H"}, env);
  std::vector<double> delays;
  if (ReadUntil(host, "press ALT-N")) {
    for (int i = 0; i < 20; ++i) {
      auto start = Clock::now();
      if (write(host.master, "\x1bn", 2) != 2) break;
      if (!ReadUntil(host, "QUIT")) break;
      delays.push_back(Seconds(start) * 1000);
      if (write(host.master, "\x1b", 1) != 1) break;
      // Closed once the shell's screen is painted again and nothing more comes.
      struct pollfd in = {host.master, POLLIN, 0};
      char buffer[65536];
      while (poll(&in, 1, 200) > 0 && read(host.master, buffer, sizeof buffer) > 0) {
      }
    }
  }
  std::sort(delays.begin(), delays.end());
  if (!delays.empty()) {
    std::printf("hotkey to pop-up drawn: median %.2f ms, worst %.2f ms (%zu pop-ups)\n",
                delays[delays.size() / 2], delays.back(), delays.size());
  }

  // An idle shell.
  std::printf("idle shell for %d s\n", idleSeconds);
  Usage before = UsageOf(host.pid);
  Child idleTmux;
  pid_t tmuxServer = -1;
  if (tmux) {
    idleTmux =
        Start({"tmux", "-L", "tavik-bench-idle", "-f", "/dev/null", "new-session", "sh"}, env);
    ReadUntil(idleTmux, "\x1b[");  // drawn
    FILE* pid = popen("tmux -L tavik-bench-idle display-message -p '#{pid}'", "r");
    if (pid != nullptr && std::fscanf(pid, "%d", &tmuxServer) != 1) tmuxServer = -1;
    if (pid != nullptr) pclose(pid);
  }
  Usage tmuxBefore = tmuxServer > 0 ? UsageOf(tmuxServer) : Usage{};
  sleep(static_cast<unsigned>(idleSeconds));
  Usage after = UsageOf(host.pid);
  std::printf("  tavik H   %.3f s of CPU, %ld wake-ups\n", after.cpuSeconds - before.cpuSeconds,
              after.wakeUps - before.wakeUps);
  if (tmuxServer > 0) {
    Usage tmuxAfter = UsageOf(tmuxServer);
    std::printf("  tmux      %.3f s of CPU, %ld wake-ups (its server)\n",
                tmuxAfter.cpuSeconds - tmuxBefore.cpuSeconds,
                tmuxAfter.wakeUps - tmuxBefore.wakeUps);
    std::system("tmux -L tavik-bench-idle kill-server >/dev/null 2>&1");
    Drain(idleTmux);
  }
  if (write(host.master, "exit\r", 5) != 5) kill(host.pid, SIGTERM);
  Drain(host);
  std::system(("rm -rf " + dir).c_str());
  return 0;
}
