// Help mode's host side by side with what a user would use instead, in one
// run, each in a pseudo-terminal of its own that this program drains as a
// fast terminal would:
//   1. `cat` of a plain-text file and of a colour-heavy one through a bare
//      pty, through `tavik H`, and through tmux, several times each: the
//      median seconds with their spread, the ratios, and the CPU time the
//      host (tavik H; tmux's server) spends per MB (the aims: plain text
//      within 1.3x of the bare pty and faster than tmux, less host CPU per MB
//      than tmux, the colour-heavy lead kept);
//   2. the hotkey to the pop-up drawn (the aim: under 16 ms), median of 20;
//   3. the bytes sent when a pop-up closes over a full screen: a shell's and
//      a full-screen program's (less), beside tmux closing its menu;
//   4. an idle shell for N seconds under `tavik H` and under tmux: the CPU
//      time and the wake-ups (context switches) of the host (the aim: none).
//
//   build/release/bench/help_mode_bench path/to/tavik [megabytes] [idle seconds] [runs]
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

double CpuSecondsOf(pid_t pid);

// Drains the child's output until it ends; the bytes read. `cpu` gets the
// CPU time `watched` had used when last looked at (every 20 ms), just before
// it ended.
uint64_t Drain(Child& child, pid_t watched = -1, double* cpu = nullptr) {
  uint64_t total = 0;
  char buffer[65536];
  auto looked = std::chrono::steady_clock::now();
  while (true) {
    ssize_t n = read(child.master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<uint64_t>(n);
    if (cpu && std::chrono::steady_clock::now() - looked > std::chrono::milliseconds(20)) {
      double seen = CpuSecondsOf(watched);
      if (seen >= 0) *cpu = seen;
      looked = std::chrono::steady_clock::now();
    }
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.master);
  return total;
}

// Reads what comes until `quietMs` pass with nothing; the bytes read.
std::size_t ReadUntilQuiet(Child& child, int quietMs) {
  std::size_t total = 0;
  char buffer[65536];
  struct pollfd in = {child.master, POLLIN, 0};
  while (poll(&in, 1, quietMs) > 0) {
    ssize_t n = read(child.master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string MakeData(std::size_t megabytes, bool colourHeavy) {
  // Text lines with a colour change now and then, as build logs and listings
  // have; or a colour change every few characters, as highlighted listings.
  std::mt19937 random(7);
  std::string data;
  data.reserve(megabytes << 20);
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789 .,:;-_/";
  while (data.size() < (megabytes << 20)) {
    std::size_t length = 20 + random() % 100;
    if (random() % 8 == 0) data += "\x1b[1;32m";
    for (std::size_t i = 0; i < length; ++i) {
      if (colourHeavy && i % 4 == 0) data += "\x1b[3" + std::to_string(random() % 8) + "m";
      data += letters[random() % (sizeof letters - 1)];
    }
    if (random() % 8 == 0 || colourHeavy) data += "\x1b[0m";
    data += '\n';
  }
  return data;
}

double CpuSecondsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  std::vector<std::string> fields;
  while (stat >> field) fields.push_back(field);
  if (fields.size() <= 15) return -1;
  return (std::stod(fields[13]) + std::stod(fields[14])) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Spread {
  double median = 0, least = 0, most = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return {};
  return {values[values.size() / 2], values.front(), values.back()};
}

std::string Shown(const Spread& spread, const char* format) {
  char text[128];
  std::snprintf(text, sizeof text, format, spread.median);
  std::string shown = text;
  std::snprintf(text, sizeof text, format, spread.least);
  shown += std::string(" [") + text + "-";
  std::snprintf(text, sizeof text, format, spread.most);
  return shown + text + "]";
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

// A tmux server of our own, kept running between the runs by a session that
// only sleeps, so that its CPU time can be read before and after each.
struct TmuxServer {
  std::string name;
  pid_t pid = -1;
  bool Launch(const std::vector<std::string>& environment) {
    Child starter = Start({"tmux", "-L", name, "-f", "/dev/null", "new-session", "-d", "-x", "80",
                           "-y", "25", "sleep 100000"},
                          environment);
    Drain(starter);
    FILE* found = popen(("tmux -L " + name + " display-message -p '#{pid}'").c_str(), "r");
    if (found != nullptr && std::fscanf(found, "%d", &pid) != 1) pid = -1;
    if (found != nullptr) pclose(found);
    return pid > 0;
  }
  void Stop() const { std::system(("tmux -L " + name + " kill-server >/dev/null 2>&1").c_str()); }
};

struct Throughput {
  std::vector<double> seconds, hostCpu;
};

void Report(const char* what, const Throughput& run, std::size_t megabytes, const Spread& bare,
            const Spread* tmux) {
  Spread seconds = SpreadOf(run.seconds);
  std::printf("  %-9s %s s  %6.1f MB/s", what, Shown(seconds, "%.2f").c_str(),
              static_cast<double>(megabytes) / seconds.median);
  if (bare.median > 0) std::printf("  %.2fx the bare pty", seconds.median / bare.median);
  if (tmux != nullptr && tmux->median > 0)
    std::printf(", %.2fx tmux's time", seconds.median / tmux->median);
  if (!run.hostCpu.empty()) {
    std::vector<double> perMegabyte;
    for (double cpu : run.hostCpu)
      perMegabyte.push_back(cpu * 1000 / static_cast<double>(megabytes));
    std::printf("; host CPU %s ms/MB", Shown(SpreadOf(perMegabyte), "%.1f").c_str());
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/tavik [megabytes] [idle seconds] [runs]\n", argv[0]);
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
  int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
  char pattern[] = "/tmp/tavik-bench-XXXXXX";
  std::string dir = mkdtemp(pattern);
  WriteFile(dir + "/HELP.MNU", std::string(24, '\n') + "Benchmark menu\r\n");
  if (chdir(dir.c_str()) != 0) return 1;
  std::vector<std::string> env = {"TERM=xterm-256color", "XDG_RUNTIME_DIR=" + dir,
                                  "TAVIK_DRIVE_C=" + dir, "SHELL=" + dir + "/cat.sh"};
  bool tmux = HaveTmux();
  TmuxServer server{"tavik-bench", -1};
  if (tmux && !server.Launch(env)) tmux = false;
  std::printf("load before: ");
  std::fflush(stdout);
  std::system("uptime");

  uint64_t expected = static_cast<uint64_t>(megabytes) << 20;
  for (bool colourHeavy : {false, true}) {
    std::string data = dir + (colourHeavy ? "/colours.txt" : "/plain.txt");
    WriteFile(data, MakeData(megabytes, colourHeavy));
    WriteFile(dir + "/cat.sh", "#!/bin/sh\nexec cat " + data + "\n");
    chmod((dir + "/cat.sh").c_str(), 0700);
    std::printf("cat of %zu MB of %s, %d runs: median [least-most]\n", megabytes,
                colourHeavy ? "colour-heavy text" : "plain text", runs);
    Throughput bare, hosted, viaTmux;
    for (int run = 0; run < runs; ++run) {
      // The three side by side in each round, so that the machine's load falls on all alike.
      auto start = Clock::now();
      Child child = Start({"cat", data}, env);
      Drain(child);
      bare.seconds.push_back(Seconds(start));

      start = Clock::now();
      child = Start({tavik, "H"}, env);
      double cpu = 0;
      uint64_t bytes = Drain(child, child.pid, &cpu);
      hosted.seconds.push_back(Seconds(start));
      hosted.hostCpu.push_back(cpu);
      if (bytes < expected) {
        std::printf("  (tavik H wrote only %llu bytes)\n", static_cast<unsigned long long>(bytes));
      }

      if (tmux) {
        double before = CpuSecondsOf(server.pid);
        start = Clock::now();
        child = Start({"tmux", "-L", server.name, "new-session", "cat " + data}, env);
        Drain(child);
        viaTmux.seconds.push_back(Seconds(start));
        viaTmux.hostCpu.push_back(CpuSecondsOf(server.pid) - before);
      }
    }
    Spread bareSpread = SpreadOf(bare.seconds), tmuxSpread = SpreadOf(viaTmux.seconds);
    Report("bare pty", bare, megabytes, {}, nullptr);
    Report("tavik H", hosted, megabytes, bareSpread, tmux ? &tmuxSpread : nullptr);
    if (tmux) {
      Report("tmux", viaTmux, megabytes, bareSpread, nullptr);
    } else {
      std::printf("  tmux      skipped: tmux is not installed\n");
    }
  }

  // The hotkey: Esc n in one write, then the pop-up's prompt line drawn.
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
      ReadUntilQuiet(host, 200);
    }
  }
  if (!delays.empty()) {
    std::printf("hotkey to pop-up drawn: %s ms (%zu pop-ups)\n",
                Shown(SpreadOf(delays), "%.2f").c_str(), delays.size());
  }

  // Closing a pop-up over a full screen: the shell's, then less's.
  auto closeBytes = [&host](std::string_view fill, std::string_view shown) {
    if (write(host.master, fill.data(), fill.size()) < 0) return std::size_t{0};
    ReadUntil(host, std::string(shown));
    ReadUntilQuiet(host, 300);
    if (write(host.master, "\x1bn", 2) != 2 || !ReadUntil(host, "QUIT")) return std::size_t{0};
    ReadUntilQuiet(host, 300);
    if (write(host.master, "\x1b", 1) != 1) return std::size_t{0};
    return ReadUntilQuiet(host, 300);
  };
  WriteFile(dir + "/screen.txt", [] {
    std::string text;
    for (int row = 1; row <= 200; ++row)
      text += std::string(78, static_cast<char>('a' + row % 26)) + "\n";
    return text;
  }());
  std::size_t overShell = closeBytes("clear; cat screen.txt; echo FULL-SCREEN\n", "FULL-SCREEN");
  std::size_t overLess = closeBytes("less screen.txt\n", "screen.txt");
  if (write(host.master, "q", 1) == 1) ReadUntilQuiet(host, 300);
  std::size_t tmuxMenu = 0;
  if (tmux) {
    Child client =
        Start({"tmux", "-L", server.name, "new-session", "cat screen.txt; sleep 100"}, env);
    ReadUntilQuiet(client, 500);
    if (write(client.master, "\x02<", 2) == 2) {
      ReadUntilQuiet(client, 500);
      if (write(client.master, "\x1b", 1) == 1) tmuxMenu = ReadUntilQuiet(client, 1000);
    }
    kill(client.pid, SIGTERM);
    Drain(client);
  }
  std::printf("bytes sent as a pop-up closes over a full screen: %zu over a shell, %zu over less",
              overShell, overLess);
  if (tmux) std::printf("; tmux closing its menu: %zu", tmuxMenu);
  std::printf("\n");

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
  server.Stop();
  std::printf("load after: ");
  std::fflush(stdout);
  std::system("uptime");
  std::system(("rm -rf " + dir).c_str());
  return 0;
}
