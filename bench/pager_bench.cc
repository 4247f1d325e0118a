// The viewer beside `less`, and the editor beside `nano`, in one run: each
// program runs on an 80x25 pseudo-terminal whose output feeds a terminal
// emulator (libvterm); a key is timed from the moment it is sent until the
// screen shows what it should, and the bytes it cost are counted once the
// program has gone quiet. The file is generated: 1.2 million lines of 79
// characters (96 MB), with marked words where the depths are measured.
//
//   build/release/bench/pager_bench [tavik [taviked [parts]]]
//
// tavik and taviked default to build/release/...; parts is a comma list of
// depth, search, end, last, down, editor and open (all by default).
// Needs less and nano on the PATH (apt-get install less nano); a program that
// is missing is left out of the table with the reason printed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Predicate = std::function<bool()>;

constexpr int kLines = 1200000;
constexpr int kDepths[] = {1000, 10000, 100000, 1000000};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The text of line n: its number first, so that a screen says where it is.
std::string LineText(int n) {
  char head[32];
  std::snprintf(head, sizeof head, "L%07d ", n);
  std::string line = head;
  for (int depth : kDepths)
    if (n == depth + 23) line += "MARK" + std::to_string(depth) + " ";
  if (n == kLines) line += "LASTWORD ";
  static const char kFill[] = "the quick brown fox jumps over the lazy dog and on ";
  // Each line starts the fill elsewhere, so that lines differ as text does.
  std::size_t shift = static_cast<std::size_t>(n) * 7;
  while (line.size() < 79) line += kFill[(line.size() + shift) % (sizeof kFill - 1)];
  return line.substr(0, 79);
}

// A program on a pseudo-terminal, its screen kept by an emulator.
class Session {
 public:
  Session(const std::vector<std::string>& command, const std::string& directory,
          const std::vector<std::pair<std::string, std::string>>& environment) {
    vt_ = vterm_new(25, 80);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm", 1);
      unsetenv("LESS");
      unsetenv("TMUX");
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~Session() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
    vterm_free(vt_);
  }

  // Sends bytes, reading what comes back meanwhile so that neither side blocks.
  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else {
        Pump(1);
      }
    }
  }

  // Reads output for up to `milliseconds`; false when the program has gone.
  bool Pump(int milliseconds) {
    struct pollfd fds = {fd_, POLLIN, 0};
    if (poll(&fds, 1, milliseconds) <= 0) return true;
    char buffer[65536];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    bytes_ += static_cast<uint64_t>(n);
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    return true;
  }

  // Waits until the screen satisfies `shows`; the time taken, or nullopt.
  std::optional<double> WaitFor(const Predicate& shows, int limitMs = 120000) {
    auto start = Clock::now();
    while (!shows()) {
      if (Milliseconds(Clock::now() - start) > limitMs) return std::nullopt;
      if (!Pump(5)) return std::nullopt;
    }
    return Milliseconds(Clock::now() - start);
  }
  // Sends a key and times it until the screen shows what it should.
  std::optional<double> Time(std::string_view key, const Predicate& shows) {
    auto start = Clock::now();
    Send(key);
    while (!shows()) {
      if (Milliseconds(Clock::now() - start) > 120000) return std::nullopt;
      if (!Pump(5)) return std::nullopt;
    }
    return Milliseconds(Clock::now() - start);
  }
  // Reads until nothing has come for `quietMs`.
  void Settle(int quietMs = 150) {
    auto last = Clock::now();
    uint64_t seen = bytes_;
    while (Milliseconds(Clock::now() - last) < quietMs) {
      if (!Pump(10)) return;
      if (bytes_ != seen) {
        seen = bytes_;
        last = Clock::now();
      }
    }
  }
  // The bytes a key costs: sent once the program is quiet, counted until it is again.
  uint64_t BytesFor(std::string_view key, const Predicate& shows) {
    Settle();
    uint64_t before = bytes_;
    Send(key);
    WaitFor(shows, 10000);
    Settle();
    return bytes_ - before;
  }

  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
      uint32_t c = cell.chars[0];
      text += (c >= 32 && c < 127) ? static_cast<char>(c) : (c == 0 ? ' ' : '?');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  bool RowStarts(int row, std::string_view start) const { return Row(row).starts_with(start); }
  bool Shows(std::string_view text) const {
    for (int row = 1; row <= 25; ++row)
      if (Row(row).find(text) != std::string::npos) return true;
    return false;
  }
  // A field of /proc/PID/FILE ("VmHWM" of status, "syscr" of io) as a number.
  double ProcField(const char* file, const char* field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/" + file);
    std::string name;
    while (in >> name) {
      if (name == std::string(field) + ":") {
        double value = 0;
        in >> value;
        return value;
      }
    }
    return -1;
  }
  // CPU time of the program so far (user + system), in milliseconds.
  double CpuMs() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < text.size()) {
      std::size_t space = text.find(' ', at);
      if (space == std::string::npos) space = text.size();
      fields.push_back(text.substr(at, space - at));
      at = space + 1;
    }
    if (fields.size() < 13) return 0;
    double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (std::stod(fields[11]) + std::stod(fields[12])) * 1000.0 / ticks;
  }

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int fd_ = -1;
  pid_t pid_ = -1;
  uint64_t bytes_ = 0;
};

std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "L%07d", n);
  return text;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Lowest(const std::vector<double>& values) {
  return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}
double Highest(const std::vector<double>& values) {
  return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

struct Row {
  std::string figure;
  double ours = -1;
  double theirs = -1;
  std::string unit;
};

void Print(const std::vector<Row>& rows, const char* ourName, const char* theirName) {
  std::printf("| %-44s | %12s | %12s | %9s |\n", "Figure", ourName, theirName, "ratio");
  std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(14, '-').c_str(),
              std::string(14, '-').c_str(), std::string(11, '-').c_str());
  for (const Row& row : rows) {
    char ours[32], theirs[32], ratio[32];
    std::snprintf(ours, sizeof ours, row.ours < 0 ? "-" : "%.2f %s", row.ours, row.unit.c_str());
    std::snprintf(theirs, sizeof theirs, row.theirs < 0 ? "-" : "%.2f %s", row.theirs,
                  row.unit.c_str());
    if (row.ours >= 0 && row.theirs > 0)
      std::snprintf(ratio, sizeof ratio, "%.2fx", row.ours / row.theirs);
    else
      std::snprintf(ratio, sizeof ratio, "-");
    std::printf("| %-44s | %12s | %12s | %9s |\n", row.figure.c_str(), ours, theirs, ratio);
  }
  std::fflush(stdout);
}

bool OnPath(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

constexpr int kRepeats = 15;

// Keys of the two programs for the same moves.
struct Keys {
  std::string up, down, pageUp, pageDown, home;
};
const Keys kTavikKeys{"\x1b[A", "\x1b[B", "\x1b[5~", "\x1b[6~", "\x1b[H"};
const Keys kLessKeys{"k", "j", "b", "f", "g"};

// Both programs show line `top` on row 1 first; then PgUp, Up and Home are
// timed (each undone by an untimed key between the repeats).
struct DepthFigures {
  double pageUp = -1, up = -1, home = -1;
};

DepthFigures TimeAtDepth(Session& session, const Keys& keys, int top,
                         const std::function<void()>& goThere) {
  DepthFigures figures;
  std::vector<double> pageUps, ups, homes;
  for (int i = 0; i < kRepeats; ++i) {
    goThere();
    session.Settle(50);
    if (auto t = session.Time(keys.pageUp, [&] { return session.RowStarts(1, Number(top - 24)); }))
      pageUps.push_back(*t);
    session.Send(keys.pageDown);
    session.WaitFor([&] { return session.RowStarts(1, Number(top)); });
    session.Settle(50);
    if (auto t = session.Time(keys.up, [&] { return session.RowStarts(1, Number(top - 1)); }))
      ups.push_back(*t);
    session.Send(keys.down);
    session.WaitFor([&] { return session.RowStarts(1, Number(top)); });
    session.Settle(50);
    if (auto t = session.Time(keys.home, [&] { return session.RowStarts(1, Number(1)); }))
      homes.push_back(*t);
  }
  figures.pageUp = Median(pageUps);
  figures.up = Median(ups);
  figures.home = Median(homes);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tavik = argc > 1 ? argv[1] : "build/release/runtime/tavik";
  std::string taviked = argc > 2 ? argv[2] : "build/release/editor/taviked";
  tavik = std::filesystem::absolute(tavik).string();
  taviked = std::filesystem::absolute(taviked).string();
  if (!std::filesystem::exists(tavik)) {
    std::fprintf(stderr, "no tavik program at %s\n", tavik.c_str());
    return 2;
  }
  bool haveLess = OnPath("less"), haveNano = OnPath("nano");
  if (!haveLess) std::printf("less is not on the PATH: its column stays empty\n");

  std::string work =
      std::filesystem::temp_directory_path() / ("pager-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  struct Cleanup {
    std::string path;
    ~Cleanup() { std::filesystem::remove_all(path); }
  } cleanup{work};
  {
    std::ofstream big(work + "/BIG.TXT", std::ios::binary);
    std::string block;
    for (int n = 1; n <= kLines; ++n) {
      block += LineText(n);
      block += "\r\n";
      if (block.size() > (1 << 20)) {
        big << block;
        block.clear();
      }
    }
    big << block;
    std::ofstream menu(work + "/MENU.MNU", std::ios::binary);
    menu << "Pager benchmark\r\n";
    for (int i = 2; i <= 24; ++i) menu << "\r\n";
    menu << "B=BIG.TXT\r\n";
  }
  std::printf("file: %d lines, %.1f MB\n\n", kLines,
              static_cast<double>(std::filesystem::file_size(work + "/BIG.TXT")) / 1e6);

  const std::vector<std::pair<std::string, std::string>> tavikEnvironment = {
      {"TAVIK_DRIVE_C", work}, {"TAVIK_DELAY_SCALE", "0.01"}};
  auto startTavik = [&](Session& s) {
    s.WaitFor([&] { return s.Shows("Pager benchmark"); });
    s.Send("B");
    s.WaitFor([&] { return s.RowStarts(1, Number(1)) && s.RowStarts(24, Number(24)); });
  };
  auto startLess = [&](Session& s) { s.WaitFor([&] { return s.RowStarts(1, Number(1)); }); };

  std::string parts = argc > 3 ? argv[3] : "depth,search,end,last,down,editor,open";
  auto wanted = [&](const char* part) { return parts.find(part) != std::string::npos; };
  std::vector<Row> table;

  // PgUp, Up and Home at each depth. tavik gets there with a search for the
  // word marked on the line that brings `depth` to row 1; less with a jump.
  for (int depth : kDepths) {
    if (!wanted("depth")) break;
    DepthFigures ours, theirs;
    {
      Session s({tavik, "M"}, work, tavikEnvironment);
      startTavik(s);
      bool first = true;
      ours = TimeAtDepth(s, kTavikKeys, depth, [&] {
        if (first) {
          s.Send("\x06MARK" + std::to_string(depth) + "\r");
          first = false;
        } else {
          // Back down from the first page: the index knows the way.
          s.Send("\x0e");
        }
        s.WaitFor([&] { return s.RowStarts(1, Number(depth)); });
      });
    }
    if (haveLess) {
      Session s({"less", work + "/BIG.TXT"}, work, {});
      startLess(s);
      theirs = TimeAtDepth(s, kLessKeys, depth, [&] {
        s.Send(std::to_string(depth) + "g");
        s.WaitFor([&] { return s.RowStarts(1, Number(depth)); });
      });
    }
    std::string at = "at line " + std::to_string(depth);
    table.push_back({"PgUp " + at, ours.pageUp, theirs.pageUp, "ms"});
    table.push_back({"Up " + at, ours.up, theirs.up, "ms"});
    table.push_back({"Home " + at, ours.home, theirs.home, "ms"});
  }

  // A search for a word on the last line, from the top: wall and CPU time.
  if (wanted("search")) {
    Row wall{"Search to the last line, wall", -1, -1, "ms"};
    Row cpu{"Search to the last line, CPU", -1, -1, "ms"};
    {
      Session s({tavik, "M"}, work, tavikEnvironment);
      startTavik(s);
      s.Settle(50);
      double before = s.CpuMs();
      if (auto t = s.Time("\x06LASTWORD\r", [&] { return s.RowStarts(24, Number(kLines)); }))
        wall.ours = *t;
      cpu.ours = s.CpuMs() - before;
    }
    if (haveLess) {
      Session s({"less", work + "/BIG.TXT"}, work, {});
      startLess(s);
      s.Settle(50);
      double before = s.CpuMs();
      if (auto t = s.Time("/LASTWORD\r", [&] { return s.RowStarts(1, Number(kLines)); }))
        wall.theirs = *t;
      cpu.theirs = s.CpuMs() - before;
    }
    table.push_back(wall);
    table.push_back(cpu);
  }

  // Reaching the end: a stream of PgDn keys for tavik; for less, G with line
  // numbers on, which also reads every line.
  if (wanted("end")) {
    Row end{"Reach the end (50,010 PgDn / less -N -S G)", -1, -1, "ms"};
    Row reads{"  read calls on the way", -1, -1, ""};
    Row memory{"  peak memory at the end", -1, -1, "kB"};
    Row grown{"  of it grown on the way", -1, -1, "kB"};
    {
      Session s({tavik, "M"}, work, tavikEnvironment);
      startTavik(s);
      s.Settle(50);
      double before = s.ProcField("io", "syscr");
      double startMemory = s.ProcField("status", "VmHWM");
      std::string keys;
      for (int i = 0; i < 50010; ++i) keys += kTavikKeys.pageDown;
      if (auto t = s.Time(keys, [&] { return s.Shows(Number(kLines)); })) end.ours = *t;
      reads.ours = s.ProcField("io", "syscr") - before;
      memory.ours = s.ProcField("status", "VmHWM");
      grown.ours = memory.ours - startMemory;
    }
    if (haveLess) {
      Session s({"less", "-N", "-S", work + "/BIG.TXT"}, work, {});
      s.WaitFor([&] { return s.Shows(Number(1)); });
      s.Settle(50);
      double before = s.ProcField("io", "syscr");
      double startMemory = s.ProcField("status", "VmHWM");
      if (auto t = s.Time("G", [&] { return s.Shows(Number(kLines)); })) end.theirs = *t;
      reads.theirs = s.ProcField("io", "syscr") - before;
      memory.theirs = s.ProcField("status", "VmHWM");
      grown.theirs = memory.theirs - startMemory;
    }
    table.push_back(end);
    table.push_back(reads);
    table.push_back(memory);
    table.push_back(grown);
  }

  // End in the viewer beside less's G (without line numbers less reads back
  // from the end too): the last page at once, from the first page, timed
  // until its last line shows; Home (g) untimed between the repeats.
  if (wanted("last")) {
    std::vector<double> ours, theirs;
    auto lastShown = [&](Session& s) { return s.RowStarts(24, Number(kLines)); };
    {
      Session s({tavik, "M"}, work, tavikEnvironment);
      startTavik(s);
      for (int i = 0; i < kRepeats; ++i) {
        s.Settle(50);
        if (auto t = s.Time("\x1b[F", [&] { return lastShown(s); })) ours.push_back(*t);
        s.Send(kTavikKeys.home);
        s.WaitFor([&] { return s.RowStarts(1, Number(1)); });
      }
    }
    if (haveLess) {
      Session s({"less", work + "/BIG.TXT"}, work, {});
      startLess(s);
      for (int i = 0; i < kRepeats; ++i) {
        s.Settle(50);
        if (auto t = s.Time("G", [&] { return lastShown(s); })) theirs.push_back(*t);
        s.Send(kLessKeys.home);
        s.WaitFor([&] { return s.RowStarts(1, Number(1)); });
      }
    }
    table.push_back({"End, the last page (less G): median", Median(ours), Median(theirs), "ms"});
    table.push_back({"  fastest", Lowest(ours), Lowest(theirs), "ms"});
    table.push_back({"  slowest", Highest(ours), Highest(theirs), "ms"});
  }

  // The bytes one Down sends, near the top of the file.
  if (wanted("down")) {
    Row down{"Bytes for one Down (79-character lines)", -1, -1, "B"};
    std::vector<double> ours, theirs;
    {
      Session s({tavik, "M"}, work, tavikEnvironment);
      startTavik(s);
      for (int i = 0; i < kRepeats; ++i) {
        int top = 2 + i;
        ours.push_back(static_cast<double>(
            s.BytesFor(kTavikKeys.down, [&] { return s.RowStarts(1, Number(top)); })));
      }
    }
    if (haveLess) {
      Session s({"less", work + "/BIG.TXT"}, work, {});
      startLess(s);
      for (int i = 0; i < kRepeats; ++i) {
        int top = 2 + i;
        theirs.push_back(static_cast<double>(
            s.BytesFor(kLessKeys.down, [&] { return s.RowStarts(1, Number(top)); })));
      }
    }
    down.ours = Median(ours);
    down.theirs = Median(theirs);
    table.push_back(down);
  }

  // The editor: bytes for one PgDn, per text row that it brought in.
  if (wanted("editor")) {
    Row editor{"Editor: bytes for one PgDn, per new row", -1, -1, "B"};
    {
      std::ofstream file(work + "/EDIT.TXT", std::ios::binary);
      for (int n = 1; n <= 600; ++n) {
        std::string line = LineText(n).substr(0, static_cast<std::size_t>(20 + (n * 7) % 59));
        file << line << "\r\n";
      }
    }
    auto perRow = [](Session& s, std::string_view key, int firstRow, int lastRow) {
      s.Settle();
      std::vector<std::string> before;
      for (int row = firstRow; row <= lastRow; ++row) before.push_back(s.Row(row));
      uint64_t bytes = s.BytesFor(key, [&] { return s.Row(firstRow) != before[0]; });
      int fresh = 0;
      for (int row = firstRow; row <= lastRow; ++row)
        if (std::find(before.begin(), before.end(), s.Row(row)) == before.end()) ++fresh;
      return fresh > 0 ? static_cast<double>(bytes) / fresh : -1.0;
    };
    if (std::filesystem::exists(taviked)) {
      Session s({taviked, "EDIT.TXT"}, work, tavikEnvironment);
      s.WaitFor([&] { return s.RowStarts(1, Number(1)); });
      editor.ours = perRow(s, kTavikKeys.pageDown, 1, 24);
    } else {
      std::printf("no taviked program at %s: the editor row stays empty\n", taviked.c_str());
    }
    if (haveNano) {
      Session s({"nano", "--ignorercfiles", "EDIT.TXT"}, work, {});
      s.WaitFor([&] { return s.Shows(Number(1)); });
      editor.theirs = perRow(s, "\x1b[6~", 2, 22);
    } else {
      std::printf("nano is not on the PATH: the editor row has nothing to compare with\n");
    }
    table.push_back(editor);
  }

  // Opening the 96 MB file in the editor, which keeps its first 638 lines,
  // beside nano, which reads it all: from the start of the program until
  // the first page shows.
  if (wanted("open") && std::filesystem::exists(taviked)) {
    std::vector<double> ours, theirs;
    for (int i = 0; i < 5; ++i) {
      auto start = Clock::now();
      Session s({taviked, "BIG.TXT"}, work, tavikEnvironment);
      if (s.WaitFor([&] { return s.RowStarts(24, Number(24)) && s.Shows("too big"); }))
        ours.push_back(Milliseconds(Clock::now() - start));
    }
    if (haveNano) {
      for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        Session s({"nano", "--ignorercfiles", "BIG.TXT"}, work, {});
        if (s.WaitFor([&] { return s.Shows(Number(1)) && s.Shows("Read"); }))
          theirs.push_back(Milliseconds(Clock::now() - start));
      }
    }
    table.push_back({"Editor: open the 96 MB file: median", Median(ours), Median(theirs), "ms"});
    table.push_back({"  fastest", Lowest(ours), Lowest(theirs), "ms"});
    table.push_back({"  slowest", Highest(ours), Highest(theirs), "ms"});
  }

  std::printf("\n");
  Print(table, "tavik", "less / nano");
  return 0;
}
