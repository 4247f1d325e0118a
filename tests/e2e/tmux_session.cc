// The end-to-end harness: one tmux server per session, driven through the
// tmux command line.
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/linux/testing/frame_check.h"

namespace tavik::e2e {

// Runs a program inside a private tmux server and lets a test type into it, read its pane and
// learn how it ended. The constructor wraps the command in two shells and starts the session; from
// then on each action is a separate tmux call through Tmux and Run. What tmux cannot tell passes
// through files in the session's directory: pid, stty, exit and the frame logs. The waiting
// methods poll fresh captures or those files, and ScreenAsSeen and ColoursAt replay a capture's
// escape sequences through one shared pen. At the end the program has to be gone before its frame
// logs are checked and the directory is removed.
const char* TavikProgram() { return TAVIK_E2E_TAVIK; }
const char* TavikedProgram() { return TAVIK_E2E_TAVIKED; }
const char* TermtestProgram() { return TAVIK_E2E_TERMTEST; }
const char* DemoDirectory() { return TAVIK_E2E_DEMO_DIR; }

namespace {

namespace fs = std::filesystem;

std::string MakeTempDirectory(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so pattern holds the real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

struct CommandResult {
  // Stays -1 for a program that did not exit by itself, such as one killed by a signal.
  int status = -1;
  std::string output;
};

// Runs a program with its arguments, collecting its standard output.
CommandResult Run(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      dup2(devNull, 0);
      dup2(devNull, 2);
    }
    // With both pipe ends closed, the child holds the pipe only as its standard output, so the
    // reader sees the end once that is closed.
    close(pipeFds[0]);
    close(pipeFds[1]);
    unsetenv("TMUX");  // the tests may run inside a tmux of the developer's
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process; 127 is the shell's code for a command not found.
    _exit(127);
  }
  // While the parent kept its own write end open, the read loop below would never see the end of
  // the output.
  close(pipeFds[1]);
  CommandResult result;
  char buffer[4096];
  ssize_t n;
  // The output is drained before waitpid, because a child that fills the pipe would block and
  // never exit. A read interrupted by a signal gives -1 with EINTR and is tried again.
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string TrimRight(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// A final newline adds no extra line, but empty lines in between are kept: "a  \n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(TrimRight(line));
  return lines;
}

// A file that cannot be opened gives nullopt and an empty one gives "". WaitForExit relies on that
// difference.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Polls `check` every 20 ms until it holds or the limit has passed.
template <typename Check>
bool Poll(milliseconds limit, Check check) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // The check comes before the deadline test, so it runs at least once even with a limit of
    // zero, and once more after the last sleep.
    if (check()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// True once the process has ended (a zombie nobody reaps has ended too).
bool ProcessGone(int pid) {
  // Signal 0 delivers nothing and only asks whether the process exists. A failure other than
  // ESRCH, such as lacking permission, means it is still there.
  if (kill(pid, 0) != 0) return errno == ESRCH;
  auto stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  // The command name stands in parentheses and may itself hold spaces or a ")", so the last ")" is
  // the one to look for. The state letter is two places on: in "42 (sh) Z 1" that is the Z of a
  // zombie.
  std::size_t name = stat->rfind(')');
  return name != std::string::npos && name + 2 < stat->size() && (*stat)[name + 2] == 'Z';
}

}  // namespace

TempDirectory::TempDirectory() : path_(MakeTempDirectory("tavik-e2e-")) {}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  fs::remove_all(path_, ignored);
}

void TempDirectory::Write(std::string_view relativePath, std::string_view bytes) const {
  // The path has to be relative: appending an absolute one would replace path_ instead of
  // extending it.
  fs::path file = fs::path(path_) / relativePath;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> TempDirectory::Read(std::string_view relativePath) const {
  return ReadWholeFile((fs::path(path_) / relativePath).string());
}

// Copies what is in the directory, not the directory itself, so its files land directly under
// path_ and replace any of the same name.
void TempDirectory::CopyFrom(const std::string& directory) const {
  fs::copy(directory, path_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TmuxSession::TmuxSession(std::vector<std::string> command, SessionOptions options)
    : directory_(MakeTempDirectory("tavik-tmux-")), socket_(directory_ + "/socket") {
  // env takes its -u options before the assignments, so the unset names go first. A name in both
  // lists ends up set: NO_COLOR is removed from the inherited environment and then given the
  // test's value.
  std::vector<std::string> argv = {"env"};
  for (const auto& name : options.unset) {
    argv.push_back("-u");
    argv.push_back(name);
  }
  // The defaults are appended after the test's own assignments, and env lets the later one win, so
  // each is added only when the test gave no value.
  bool delayScaleGiven = false, termGiven = false;
  for (const auto& [name, value] : options.environment) {
    argv.push_back(name + "=" + value);
    if (name == "TAVIK_DELAY_SCALE") delayScaleGiven = true;
    if (name == "TERM") termGiven = true;
  }
  // The terminal the programs are told they run on, when not tmux's own.
  const char* term = std::getenv("TAVIK_E2E_TERM");
  if (term && *term && !termGiven) argv.push_back(std::string("TERM=") + term);
  if (!delayScaleGiven) argv.push_back("TAVIK_DELAY_SCALE=0.01");
  const char* checkFrames = std::getenv("TAVIK_E2E_CHECK_FRAMES");
  // The check is on unless the session declines it or the variable is exactly "0"; an unset
  // variable leaves it on.
  checkFrames_ = options.checkFrames && !(checkFrames && std::string_view(checkFrames) == "0");
  if (checkFrames_) argv.push_back("TAVIK_FRAME_LOG=" + directory_);
  // The inner shell records the program's pid and becomes the program; the
  // outer one records the terminal's mode and the exit code, then keeps the
  // pane open as the program left it. All share the terminal's process
  // group, so the outer shell catches Ctrl-C and Ctrl-\ (typed while the
  // program has handed the terminal to a child) and lives on, as a user's
  // shell would; the program gets them with their default handling.
  argv.insert(
      argv.end(),
      {"sh", "-c",
       "trap : INT QUIT; d=$0; sh -c 'echo $$ >\"$0\"; exec \"$@\"' \"$d/pid\" \"$@\"; c=$?; "
       "stty -a >\"$d/stty\" 2>&1; echo $c >\"$d/exit\"; exec sleep 86400",
       directory_});
  // The word after the script, directory_, becomes the outer shell's $0, and these words become
  // its "$@". They are passed on as separate arguments, so spaces in them need no quoting.
  argv.insert(argv.end(), command.begin(), command.end());

  // No status line, so the program has the whole pane from its start.
  std::vector<std::string> tmux = {"start-server",
                                   ";",
                                   "set-option",
                                   "-g",
                                   "status",
                                   "off",
                                   ";",
                                   "new-session",
                                   "-d",
                                   "-s",
                                   "e2e",
                                   "-x",
                                   std::to_string(options.columns),
                                   "-y",
                                   std::to_string(options.rows)};
  if (!options.workingDirectory.empty()) {
    tmux.push_back("-c");
    tmux.push_back(options.workingDirectory);
  }
  // The program's words must come last, since new-session takes everything after its own options
  // as the command to run.
  tmux.insert(tmux.end(), argv.begin(), argv.end());
  Tmux(tmux);
  alive_ = true;
}

TmuxSession::~TmuxSession() {
  // Kill waits for the program to end, so the frame logs are no longer being written when they are
  // checked, and the check needs the directory that is removed last.
  Kill();
  // A failure that FramesShownAsMeant has already returned to the test is not reported a second
  // time.
  if (!framesFailed_) {
    if (auto frames = FramesShownAsMeant(); !frames) ADD_FAILURE() << frames.message();
  }
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

std::string TmuxSession::Tmux(std::vector<std::string> arguments, bool check) const {
  // The socket of its own keeps each session apart from other tmux servers, and /dev/null as
  // configuration keeps the user's settings out. -u makes tmux treat the terminal as UTF-8.
  std::vector<std::string> argv = {"tmux", "-u", "-f", "/dev/null", "-S", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  CommandResult result = Run(argv);
  if (check && result.status != 0) {
    throw std::runtime_error("tmux " + arguments.front() + " failed");
  }
  return result.output;
}

void TmuxSession::SendKeys(std::initializer_list<std::string_view> keys) {
  // Without -l tmux looks each word up as a key name: "Up" is the arrow key here, while SendText
  // types the letters U and p.
  for (auto key : keys) Tmux({"send-keys", "-t", "e2e", std::string(key)});
}

void TmuxSession::SendText(std::string_view text) {
  if (text.empty()) return;
  Tmux({"send-keys", "-t", "e2e", "-l", std::string(text)});
}

void TmuxSession::Paste(std::string_view text) {
  Tmux({"set-buffer", "-b", "e2e", "--", std::string(text)});
  // -p puts the bracketed paste codes around the text if the program has asked for them, and -d
  // deletes the buffer afterwards.
  Tmux({"paste-buffer", "-p", "-d", "-b", "e2e", "-t", "e2e"});
}

void TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> arguments = {"send-keys", "-t", "e2e", "-H"};
  static const char* digits = "0123456789abcdef";
  for (char c : bytes) {
    // A plain char may be negative from 0x80 up, and the shift below would then index before the
    // digits.
    auto b = static_cast<unsigned char>(c);
    arguments.push_back({digits[b >> 4], digits[b & 15]});
  }
  // The first four arguments are fixed, so with no more than those there are no bytes to send.
  if (arguments.size() > 4) Tmux(arguments);
}

std::string TmuxSession::Screen() const {
  std::string screen;
  for (const auto& line : Lines(Tmux({"capture-pane", "-p", "-t", "e2e"}))) {
    screen += line + "\n";
  }
  return screen;
}

std::string TmuxSession::Scrollback() const {
  std::string text;
  // "-S -" starts the capture at the oldest line of the history, where Screen covers only the
  // visible pane.
  for (const auto& line : Lines(Tmux({"capture-pane", "-p", "-t", "e2e", "-S", "-"}))) {
    text += line + "\n";
  }
  return text;
}

std::string TmuxSession::Row(int row) const {
  auto lines = Lines(Tmux({"capture-pane", "-p", "-t", "e2e", "-S", std::to_string(row - 1), "-E",
                           std::to_string(row - 1)}));
  return lines.empty() ? std::string() : lines.front();
}

std::string TmuxSession::ScreenWithColours() const {
  return Tmux({"capture-pane", "-p", "-e", "-t", "e2e"});
}

namespace {

// The pen of a capture, as the SGR codes tmux writes set it: each colour as
// its codes ("31", "38;5;208", "" for the terminal's own), and the flags on.
struct CapturePen {
  std::string foreground;
  std::string background;
  // Each flag is kept as the SGR code that turned it on, such as 1 for bold or 7 for reverse
  // video.
  std::set<int> flags;
};

// Applies one SGR sequence's parameters (';' between them, ':' within one).
void ApplySgr(CapturePen& pen, std::string_view parameters) {
  std::vector<std::string> codes;
  std::string code;
  // The added ";" closes the last parameter. "1;31" gives "1" and "31", and an empty sequence
  // gives one empty code, which counts as 0, the reset.
  for (char c : std::string(parameters) + ";") {
    if (c != ';') {
      code += c;
      continue;
    }
    codes.push_back(code);
    code.clear();
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::string& c = codes[i];
    int n = c.empty() ? 0 : std::atoi(c.c_str());
    // The colon form, such as "38:5:208", is already whole in one code, and atoi stops at the
    // colon and yields 38. Only the semicolon form has to gather the codes after it.
    bool extended = (n == 38 || n == 48 || n == 58) && c.find(':') == std::string::npos;
    std::string colour = c;
    if (extended && i + 1 < codes.size()) {
      // 38;5;N and 38;2;R;G;B take the parameters after them.
      std::size_t more = codes[i + 1] == "5" ? 2 : codes[i + 1] == "2" ? 4 : 0;
      // For "38;5;208" two more codes are joined on and then skipped. Otherwise the 5 and the 208
      // would be taken as flags of their own.
      for (std::size_t k = 1; k <= more && i + k < codes.size(); ++k) colour += ";" + codes[i + k];
      i += more;
    }
    if (n == 0) {
      pen = CapturePen{};
    } else if ((n >= 30 && n <= 38) || (n >= 90 && n <= 97)) {
      pen.foreground = colour;
    } else if (n == 39) {
      pen.foreground.clear();
    } else if ((n >= 40 && n <= 48) || (n >= 100 && n <= 107)) {
      pen.background = colour;
    } else if (n == 49) {
      pen.background.clear();
    } else if (n == 22) {
      // Bold and faint share 22 as their one off code.
      pen.flags.erase(1);
      pen.flags.erase(2);
    } else if (n >= 23 && n <= 29) {
      // These off codes lie 20 above the flag they end: 24 clears 4 (underline) and 27 clears 7
      // (reverse).
      pen.flags.erase(n - 20);
    } else if (n == 58 || n == 59) {
      if (n == 58)
        pen.flags.insert(58);  // an underline colour: only with an underline
      else
        pen.flags.erase(58);
    } else {
      pen.flags.insert(n);
    }
  }
}

}  // namespace

// Writes a look in brackets before the text it applies to: a bright yellow A on blue followed by a
// blank on blue reads "[93/44]A[44] ".
std::string TmuxSession::ScreenAsSeen() const {
  std::string capture = ScreenWithColours();
  std::string seen;
  std::string shown;  // the look last written on this row
  CapturePen pen;
  for (std::size_t i = 0; i < capture.size();) {
    if (capture[i] == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = capture.find_first_not_of("0123456789;:", i + 2);
      // A sequence cut off at the end of the capture has no final letter, so nothing is left to
      // show.
      if (end == std::string::npos) break;
      if (capture[end] == 'm') ApplySgr(pen, std::string_view(capture).substr(i + 2, end - i - 2));
      i = end + 1;
      continue;
    }
    if (capture[i] == '\n') {
      seen += '\n';
      // Clearing this makes every row begin with its look spelled out, while the pen itself
      // carries over the newline.
      shown.clear();
      ++i;
      continue;
    }
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so é (C3 A9) is taken as one glyph of
    // two bytes.
    std::size_t length = 1;
    while (i + length < capture.size() &&
           (static_cast<unsigned char>(capture[i + length]) & 0xC0) == 0x80)
      ++length;
    std::string glyph = capture.substr(i, length);
    i += length;
    // Reverse video shows the foreground behind the character.
    std::string foreground = pen.foreground.empty() ? "fg" : pen.foreground;
    std::string background = pen.background.empty() ? "bg" : pen.background;
    std::set<int> flags = pen.flags;
    // erase returns 1 if reverse was on, so the flag is dropped and turned into swapped colours in
    // one step. The names "fg" and "bg" let the terminal's own colours swap as well.
    if (flags.erase(7)) std::swap(foreground, background);
    // A blank is described by its background alone, so blanks that differ only in foreground or
    // flags count as the same look.
    std::string look = "[" + background + "]";
    if (glyph != " ") {
      look = "[" + foreground + "/" + background;
      for (int flag : flags) look += "," + std::to_string(flag);
      look += "]";
    }
    // A look is written where it changes, so that the text stays readable.
    if (look != shown) seen += look;
    shown = look;
    seen += glyph;
  }
  return seen;
}

// The escape sequences of the capture are followed from its start up to the text.
std::set<int> TmuxSession::ColoursAt(std::string_view text) const {
  std::string capture = ScreenWithColours();
  // Takes the first occurrence, and finds the text only if no escape sequence interrupts it.
  std::size_t at = capture.find(text);
  // -1 is no SGR code, so a missing text cannot match an expected set of colours.
  if (at == std::string::npos) return {-1};
  CapturePen pen;
  for (std::size_t i = 0; (i = capture.find("\x1b[", i)) != std::string::npos && i < at;) {
    i += 2;
    std::size_t end = capture.find_first_not_of("0123456789;:", i);
    // Sequences that do not end in "m" set no colours. i already stands past the introducer, so
    // the search moves on.
    if (end == std::string::npos || capture[end] != 'm') continue;
    ApplySgr(pen, std::string_view(capture).substr(i, end - i));
    i = end;
  }
  // An empty colour gives 0, which stands for the terminal's own, and an extended one gives only
  // its first code: "38;5;208" becomes 38.
  int foreground = std::atoi(pen.foreground.c_str());
  int background = std::atoi(pen.background.c_str());
  std::set<int> flags = pen.flags;
  // Reverse video of two colours looks like the colours swapped.
  if (flags.count(7) && foreground != 0 && background != 0) {
    // Background codes are 10 above the matching foreground ones. Reversed 34 on 103 swaps to 103
    // and 34, then becomes 93 on 44, the same set as plain yellow on blue. If either colour is the
    // terminal's own, the 7 stays in the set instead.
    flags.erase(7);
    std::swap(foreground, background);
    foreground -= 10;
    background += 10;
  }
  if (foreground != 0) flags.insert(foreground);
  if (background != 0) flags.insert(background);
  return flags;
}

TmuxSession::Cursor TmuxSession::CursorState() const {
  std::istringstream in(
      Tmux({"display-message", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y} #{cursor_flag}"}));
  Cursor cursor;
  int visible = 0;
  in >> cursor.column >> cursor.row >> visible;
  // tmux counts columns and rows from 0; Cursor counts from 1, as Row does.
  ++cursor.column;
  ++cursor.row;
  cursor.visible = visible != 0;
  return cursor;
}

::testing::AssertionResult TmuxSession::WaitForText(std::string_view text,
                                                    milliseconds limit) const {
  // Kept outside the check so that a failure prints the very screen that was last searched.
  std::string screen;
  if (Poll(limit, [&] {
        screen = Screen();
        return screen.find(text) != std::string::npos;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\"" << text << "\" did not show; the screen:\n"
                                       << screen;
}

::testing::AssertionResult TmuxSession::WaitForRow(int row, std::string_view text,
                                                   milliseconds limit) const {
  std::string line;
  if (Poll(limit, [&] {
        line = Row(row);
        // The whole row has to match, and Row has trimmed it, so a text ending in a space would
        // never be equal.
        return line == text;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "row " << row << " reads \"" << line << "\", not \"" << text << "\"; the screen:\n"
         << Screen();
}

::testing::AssertionResult TmuxSession::WaitForTextGone(std::string_view text,
                                                        milliseconds limit) const {
  std::string screen;
  if (Poll(limit, [&] {
        screen = Screen();
        // Holds at once if the text has not appeared yet, so wait for it to show before waiting
        // for it to go.
        return screen.find(text) == std::string::npos;
      })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "\"" << text << "\" stayed; the screen:\n" << screen;
}

std::string TmuxSession::TerminalMode() const {
  std::string tty = Tmux({"display-message", "-p", "-t", "e2e", "#{pane_tty}"});
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == ' ')) tty.pop_back();
  // stty opens the pane's terminal by its device name, so the mode can be read while the program
  // is using it.
  return Run({"stty", "-a", "-F", tty}).output;
}

std::string TmuxSession::TerminalModeAfterExit() const {
  // The outer shell writes this listing before the exit code, so it is complete once WaitForExit
  // has returned a code.
  return ReadWholeFile(directory_ + "/stty").value_or("");
}

bool TmuxSession::Ended() const { return ReadWholeFile(directory_ + "/exit").has_value(); }

std::optional<int> TmuxSession::WaitForExit(milliseconds limit) const {
  std::optional<std::string> code;
  Poll(limit, [&] {
    code = ReadWholeFile(directory_ + "/exit");
    // The shell creates the file before echo fills it, so an empty file means the code is still to
    // come. After a SIGTERM it reads "143\n", which is 128 + 15.
    return code.has_value() && !code->empty();
  });
  if (!code || code->empty()) return std::nullopt;
  return std::atoi(code->c_str());
}

::testing::AssertionResult TmuxSession::FramesShownAsMeant() const {
  if (!checkFrames_) return ::testing::AssertionSuccess();
  std::error_code ignored;
  // If the directory cannot be read, the error_code overload yields no entries and the check
  // passes.
  for (const auto& entry : fs::directory_iterator(directory_, ignored)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with("frames.")) continue;
    FrameCheck check = CheckFrameLog(entry.path().string());
    if (check.wrongFrames > 0) {
      // Tells the destructor that this failure is already known. The search stops at the first log
      // with a wrong frame.
      framesFailed_ = true;
      // Kept for a closer look where the developer asks for it.
      if (const char* keep = std::getenv("TAVIK_E2E_KEEP_FRAMES"))
        fs::copy_file(entry.path(), fs::path(keep) / name, fs::copy_options::overwrite_existing,
                      ignored);
      return ::testing::AssertionFailure()
             << check.wrongFrames << " of " << check.frames << " frames of process "
             << name.substr(7)
             << " showed what they were not meant to; the first: " << check.failure;
    }
  }
  return ::testing::AssertionSuccess();
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

int TmuxSession::ProgramPid() const {
  int pid = 0;
  // The inner shell writes its pid and then execs, which keeps the pid, so the number is the
  // program's own. If none appears within five seconds the result is 0.
  Poll(milliseconds(5000), [&] {
    auto text = ReadWholeFile(directory_ + "/pid");
    pid = text ? std::atoi(text->c_str()) : 0;
    return pid > 0;
  });
  return pid;
}

void TmuxSession::Signal(int signal) const {
  int pid = ProgramPid();
  // The test for a positive pid matters: kill with 0 would signal the test's own process group.
  if (pid > 0) kill(pid, signal);
}

void TmuxSession::Kill() {
  // A second call does nothing, so a test may call Kill itself before the destructor does.
  if (!alive_) return;
  alive_ = false;
  auto pid = ReadWholeFile(directory_ + "/pid");
  // The result is not checked, because the server may already be gone.
  Tmux({"kill-server"}, false);
  // The program gets the hangup and may still write its files (the editor
  // saves what it holds): wait for it, so the test's directory goes after it.
  if (int program = pid ? std::atoi(pid->c_str()) : 0; program > 0)
    Poll(milliseconds(5000), [program] { return ProcessGone(program); });
}

}  // namespace tavik::e2e
