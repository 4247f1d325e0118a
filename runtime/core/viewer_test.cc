// The viewer's pages, scrolling and word search on small files, and jumping
// to another item's file.
#include "runtime/core/viewer.h"

#include <functional>
#include <random>

#include "platform/testing/screen_dump.h"
#include "platform/testing/screen_oracle.h"
#include "platform/viewport.h"
#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

class ViewerTest : public RuntimeFixture {
 protected:
  void SetUp() override {
    std::string lines;
    for (int n = 1; n <= 100; ++n) lines += "line " + std::to_string(n) + "\r\n";
    pc.WriteFile("HUNDRED.TXT", lines);
    lines.clear();
    for (int n = 1; n <= 10; ++n) lines += "short " + std::to_string(n) + "\r\n";
    pc.WriteFile("TEN.TXT", lines);
  }

  // Views a file with the keys (ending with Esc); the rows shown when the
  // script runs out are compared by the caller.
  // An extended key is written kX + its scan code; kLater makes the next key
  // arrive a second later, after a search has ended by itself.
  static constexpr int kX = 0x100, kLater = 0x200;
  void Script(const std::vector<int>& keys) {
    for (int key : keys) {
      if (key == kLater)
        pc.keyboard.Wait(1000);
      else if (key >= kX)
        pc.keyboard.Extended(static_cast<uint8_t>(key - kX));
      else
        pc.keyboard.Key(static_cast<uint8_t>(key));
    }
  }
  void View(std::string_view name, const std::vector<int>& keys) {
    Script(keys);
    state.selectedText = ItemText::Cut(name);
    UseTextArea(state, platform);
    RunsOutOfKeys([&] { ViewFile(state, platform); });
  }
  // The prompt line without the date and the clock.
  std::string Prompt() {
    std::string text = Row(25).substr(0, 50);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // First and last line numbers shown in the text area, as "first-last".
  std::string Shown() {
    std::string first, last;
    for (int row = 1; row <= 24; ++row) {
      std::string text = Row(row);
      if (text.empty()) continue;
      if (first.empty()) first = text;
      last = text;
    }
    return first + " .. " + last;
  }
  // The text area row by row, a blank row as "-": "t25 t26 - - ...".
  std::string TextArea() {
    std::string rows;
    for (int row = 1; row <= 24; ++row) {
      std::string text = Row(row);
      rows += (row > 1 ? " " : "") + (text.empty() ? std::string("-") : text);
    }
    return rows;
  }
  // "tA tA+1 ... tB" followed by `blank` blank rows.
  static std::string Lines(int from, int to, int blank = 0) {
    std::string rows;
    for (int n = from; n <= to; ++n) rows += (rows.empty() ? "t" : " t") + std::to_string(n);
    for (int i = 0; i < blank; ++i) rows += rows.empty() ? "-" : " -";
    return rows;
  }
  // The platform with another keyboard (one that looks at the screen).
  Platform With(Keyboard& keyboard) {
    return {platform.memory, platform.screen,      keyboard,
            platform.clock,  platform.files,       platform.directories,
            platform.finder, platform.interpreter, platform.process};
  }
  void WriteNumbered(std::string_view name, int count) {
    std::string lines;
    for (int n = 1; n <= count; ++n) lines += "t" + std::to_string(n) + "\r\n";
    pc.WriteFile(name, lines);
  }
};

TEST_F(ViewerTest, PagingAndScrollingPositions) {
  struct PageCase {
    std::vector<int> keys;
    std::string shown;
    int lastLine;
  } cases[] = {
      {{}, "line 1 .. line 24", 24},
      {{kX + scan::kPageDown}, "line 25 .. line 48", 48},
      {{kX + scan::kPageDown, kX + scan::kPageUp}, "line 1 .. line 24", 24},
      {{kX + scan::kPageDown, kX + scan::kUp}, "line 24 .. line 47", 47},
      {{kX + scan::kDown, kX + scan::kDown}, "line 3 .. line 26", 26},
      {{kX + scan::kPageDown, kX + scan::kPageDown, kX + scan::kHome}, "line 1 .. line 24", 24},
      {{kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown},
       "line 97 .. line 100",
       100},
      {{kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyPageDown, kKeyLineDown},
       "line 97 .. line 100",
       100},
      {{kKeyLineUp}, "line 1 .. line 24", 24},
  };
  for (const PageCase& c : cases) {
    View("HUNDRED.TXT", c.keys);
    EXPECT_EQ(Shown(), c.shown) << c.keys.size();
    EXPECT_EQ(state.lastLine, c.lastLine) << c.keys.size();
    EXPECT_EQ(Row(1), c.shown.substr(0, c.shown.find(" ..")));
  }
}

// A help screen written in UTF-8 shows the glyphs it was written with, also
// after paging back, which reads the file again from after its byte order mark.
TEST_F(ViewerTest, AUtf8FileShowsItsGlyphsOnEveryPage) {
  std::string text = "\xEF\xBB\xBF\u2554\u2550\u2557 Caf\u00e9 \u20ac\r\n";
  for (int n = 2; n <= 30; ++n) text += "Men\u00fc " + std::to_string(n) + "\r\n";
  pc.WriteFile("UTF8.HLP", text);
  for (std::vector<int> keys : {std::vector<int>{},
                                {kX + scan::kPageDown, kX + scan::kPageUp},
                                {kX + scan::kDown, kX + scan::kUp},
                                {kX + scan::kPageDown, kX + scan::kHome}}) {
    View("UTF8.HLP", keys);
    EXPECT_EQ(Row(1), "\xC9\xCD\xBB Caf\x82 ?") << keys.size();
    EXPECT_EQ(Row(2), "Men\x81 2") << keys.size();
  }
}

// A keyboard that sends a frame before each key is read, as the terminal
// does, to a terminal of the given size, and has the screen oracle check
// that it shows what the PC's screen holds.
class FrameCheckingKeyboard : public Keyboard {
 public:
  FrameCheckingKeyboard(Keyboard& keys, PcMemory& memory, int columns, int rows)
      : keys_(keys), memory_(memory), oracle_(columns, rows), columns_(columns), rows_(rows) {
    terminal_.columns = columns;
    terminal_.rows = rows;
  }
  bool KeyPressed() override { return keys_.KeyPressed(); }
  uint8_t ReadKey() override {
    CheckFrame();
    return keys_.ReadKey();
  }
  bool WaitForKey(int milliseconds) override { return keys_.WaitForKey(milliseconds); }
  void TakeAnyCharacter(bool on) override { keys_.TakeAnyCharacter(on); }
  WideChar TypedWide() const override { return keys_.TypedWide(); }

  void CheckFrame() {
    CellGrid screen = GridOfScreen(memory_);
    FollowCursor(viewport_, screen, columns_, rows_);
    CellGrid view = ViewOf(screen, viewport_);
    oracle_.Feed(RenderFrame(view, terminal_, RenderOptions{}));
    std::string diff = DiffScreens(oracle_.Screen(), IntendedScreen(view, {}, columns_, rows_));
    ++frames_;
    if (!diff.empty() && failures_.empty())
      failures_ = "frame " + std::to_string(frames_) + ":\n" + diff;
  }
  const std::string& Failures() const { return failures_; }
  int Frames() const { return frames_; }

 private:
  Keyboard& keys_;
  PcMemory& memory_;
  ScreenOracle oracle_;
  TerminalModel terminal_;
  Viewport viewport_;
  int columns_, rows_;
  int frames_ = 0;
  std::string failures_;
};

// A help screen in Polish, Russian, Greek and Japanese shows as written on
// every page, scrolled or paged; a wide character takes two columns and a
// combining mark none, so what follows stands where the terminal puts it.
// (The Japanese line's accents are macrons: libvterm, under the oracle, gives
// the dakuten mark U+3099 two columns, as no terminal does.)
// A word typed in any script at Ctrl-F is found and marked in place.
TEST_F(ViewerTest, HelpScreensInAnyScript) {
  const std::vector<std::string> lines = {
      "Zażółć gęślą jaźń — łódź, ręka",
      "Съешь же ещё этих мягких французских булок",
      "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία",
      "日本語のテキスト: To\u0304kyo\u0304 か が ぱ — 終わり",
      "e\u0301 combining, then 中 and 😀 emoji|",
  };
  std::string text;
  for (int n = 0; n < 40; ++n) text += lines[static_cast<std::size_t>(n) % lines.size()] + "\r\n";
  pc.WriteFile("WORLD.HLP", text);
  auto shownLine = [&](int row) { return ShownRow(pc.memory, row); };
  for (std::vector<int> keys : {std::vector<int>{},
                                {kX + scan::kPageDown, kX + scan::kPageUp},
                                {kX + scan::kDown, kX + scan::kUp},
                                {kX + scan::kPageDown, kX + scan::kHome}}) {
    View("WORLD.HLP", keys);
    for (int row = 1; row <= 24; ++row)
      EXPECT_EQ(shownLine(row), lines[static_cast<std::size_t>(row - 1) % lines.size()])
          << row << " after " << keys.size() << " keys";
  }
  // In columns: the bar after two wide characters and a mark stands where a
  // terminal shows it (1 + 1 + ... counted by the terminal's widths).
  EXPECT_EQ(Row(5).size(), 34u);
  EXPECT_EQ(Row(5).back(), '|');
  View("WORLD.HLP", {kX + scan::kPageDown});
  EXPECT_EQ(shownLine(1), lines[24 % lines.size()]);
  EXPECT_EQ(shownLine(16), lines[39 % lines.size()]);

  // Found by a word typed in UTF-8, marked in place in the reverse colours.
  struct Find {
    std::string word;
    std::string line;
    int column;  // where the match starts on the screen
    int columns;
  } finds[] = {
      {"łódź", lines[0], 21, 4},   {"мягких", lines[1], 19, 6}, {"ψυχοφθόρα", lines[2], 15, 9},
      {"終わり", lines[3], 36, 6}, {"😀", lines[4], 26, 2},
  };
  for (const Find& f : finds) {
    state.searchWord.Clear();
    pc.keyboard.Key(kKeyFind).TypeUtf8(f.word).Key('\r');
    View("WORLD.HLP", {});
    EXPECT_EQ(shownLine(24), f.line) << f.word;
    std::string attributes = AttributeRow(pc.memory, 24);
    std::string marked;
    for (int c = 0; c < f.columns; ++c) marked += "38";
    EXPECT_EQ(attributes.substr(static_cast<std::size_t>(f.column - 1) * 2, marked.size()), marked)
        << f.word;
    EXPECT_EQ(attributes.substr(static_cast<std::size_t>(f.column - 2) * 2, 2), "83") << f.word;
  }
  // A typed ? is no stand-in: it finds no Polish letter.
  state.searchWord.Clear();
  View("WORLD.HLP", {kKeyFind, '?', '\r'});
  EXPECT_EQ(state.lastLine, 40);

  // Every frame, at 80 x 25 and at 80 x 24, as the oracle sees it: paging,
  // scrolling both ways and a search with its match.
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{80, 24}}) {
    FrameCheckingKeyboard checked(pc.keyboard, pc.memory, columns, rows);
    Platform framed{platform.memory, platform.screen,      checked,
                    platform.clock,  platform.files,       platform.directories,
                    platform.finder, platform.interpreter, platform.process};
    state.searchWord.Clear();
    for (int key : {kX + scan::kPageDown, kX + scan::kDown, kX + scan::kDown, kX + scan::kUp,
                    kX + scan::kPageUp, kX + scan::kDown})
      pc.keyboard.Extended(static_cast<uint8_t>(key - kX));
    pc.keyboard.Key(kKeyFind).TypeUtf8("\u7d42\u308f\u308a").Key('\r');
    pc.keyboard.Key(kKeyFindNext);
    state.selectedText = "WORLD.HLP";
    UseTextArea(state, framed);
    RunsOutOfKeys([&] { ViewFile(state, framed); });
    checked.CheckFrame();
    EXPECT_EQ(checked.Failures(), "") << columns << "x" << rows;
    EXPECT_GT(checked.Frames(), 8);
  }
}

// Up and PgUp always show the lines just before the top line shown, also
// from a last page shorter than the text area.
TEST_F(ViewerTest, BackFromAShortLastPageShowsTheLinesBeforeIt) {
  WriteNumbered("THIRTY.TXT", 30);
  WriteNumbered("T100.TXT", 100);
  const int up = kX + scan::kUp, down = kX + scan::kDown, pgUp = kX + scan::kPageUp,
            pgDn = kX + scan::kPageDown;
  struct BackCase {
    std::string file;
    std::vector<int> keys;
    std::string rows;
    int lastLine;
  } cases[] = {
      {"THIRTY.TXT", {pgDn}, Lines(25, 30, 18), 30},
      {"THIRTY.TXT", {pgDn, up}, Lines(24, 30, 17), 30},
      {"THIRTY.TXT", {pgDn, up, down}, Lines(24, 30, 17), 30},
      {"THIRTY.TXT", {pgDn, up, up, up}, Lines(22, 30, 15), 30},
      {"THIRTY.TXT", {pgDn, pgUp}, Lines(1, 24), 24},
      {"THIRTY.TXT", {pgDn, pgUp, pgDn}, Lines(25, 30, 18), 30},
      {"T100.TXT", {pgDn, pgDn, pgDn, pgDn}, Lines(97, 100, 20), 100},
      {"T100.TXT", {pgDn, pgDn, pgDn, pgDn, pgUp}, Lines(73, 96), 96},
      {"T100.TXT", {pgDn, pgDn, pgDn, pgDn, pgUp, pgUp}, Lines(49, 72), 72},
      {"T100.TXT", {pgDn, pgDn, pgDn, pgDn, up, pgUp}, Lines(72, 95), 95},
      {"T100.TXT", {pgDn, pgDn, pgDn, pgDn, pgUp, down}, Lines(74, 97), 97},
  };
  for (const BackCase& c : cases) {
    View(c.file, c.keys);
    EXPECT_EQ(TextArea(), c.rows) << c.file << " " << c.keys.size();
    EXPECT_EQ(state.lastLine, c.lastLine) << c.file << " " << c.keys.size();
  }
  // Twenty-one Up from the short last page fill the text area and push t30 off.
  std::vector<int> keys = {pgDn};
  keys.insert(keys.end(), 19, up);
  View("THIRTY.TXT", keys);
  EXPECT_EQ(TextArea(), Lines(6, 29));
  keys.push_back(down);
  View("THIRTY.TXT", keys);
  EXPECT_EQ(TextArea(), Lines(7, 30));
}

// The platform's files, counting the bytes read through them.
class CountingFiles : public Files {
 public:
  explicit CountingFiles(Files& files) : files_(files) {}
  int Open(std::string_view name, OpenMode mode, FileHandle& handle) override {
    return files_.Open(name, mode, handle);
  }
  int Create(std::string_view name, FileHandle& handle) override {
    return files_.Create(name, handle);
  }
  int CreateReplacement(std::string_view name, FileHandle& handle) override {
    return files_.CreateReplacement(name, handle);
  }
  void AbandonReplacement(FileHandle handle) override { files_.AbandonReplacement(handle); }
  int Read(FileHandle handle, std::span<uint8_t> buffer, std::size_t& count) override {
    int error = files_.Read(handle, buffer, count);
    bytesRead += count;
    return error;
  }
  int Write(FileHandle handle, std::span<const uint8_t> data) override {
    return files_.Write(handle, data);
  }
  int Seek(FileHandle handle, int64_t offset, SeekFrom from, int64_t& position) override {
    return files_.Seek(handle, offset, from, position);
  }
  int Close(FileHandle handle) override { return files_.Close(handle); }
  int Delete(std::string_view name) override { return files_.Delete(name); }

  std::size_t bytesRead = 0;

 private:
  Files& files_;
};

// The scripted keyboard, with a look at the screen each time the program
// asks whether a key is waiting (when the terminal may send a frame).
class WatchedKeyboard : public Keyboard {
 public:
  WatchedKeyboard(Keyboard& keyboard, std::function<void()> watch)
      : keyboard_(keyboard), watch_(std::move(watch)) {}
  bool KeyPressed() override {
    watch_();
    return keyboard_.KeyPressed();
  }
  uint8_t ReadKey() override { return keyboard_.ReadKey(); }
  bool WaitForKey(int milliseconds) override { return keyboard_.WaitForKey(milliseconds); }

 private:
  Keyboard& keyboard_;
  std::function<void()> watch_;
};

// Deep in a long file, going back reads a few blocks near the place, not the
// file from its top, and shows what reading from the top would.
TEST_F(ViewerTest, GoingBackDeepInALongFileReadsOnlyNearby) {
  std::string text;
  const int lines = 60000;
  for (int n = 1; n <= lines; ++n)
    text += "t" + std::to_string(n) + (n == 50000 ? " MARK" : "") + " of a long file\r\n";
  pc.WriteFile("LONG.TXT", text);
  CountingFiles files(platform.files);
  Platform counted{platform.memory, platform.screen,      platform.keyboard, platform.clock,
                   files,           platform.directories, platform.finder,   platform.interpreter,
                   platform.process};
  RuntimeState viewing{counted};
  viewing.searchWord.Clear();
  const int up = kX + scan::kUp, pgUp = kX + scan::kPageUp, pgDn = kX + scan::kPageDown,
            home = kX + scan::kHome;
  struct StepCase {
    int key;
    int top;  // the line then on row 1 (its row 24 shows top + 23)
  } steps[] = {{pgUp, 49977 - 24}, {up, 49952}, {up, 49951}, {pgDn, 49975},
               {pgUp, 49951},      {home, 1},   {pgDn, 25}};
  for (int key : {int(kKeyFind), int('m'), int('a'), int('r'), int('k'), int('\r')})
    pc.keyboard.Key(static_cast<uint8_t>(key));
  pc.keyboard.Wait(1000);
  for (const StepCase& step : steps) {
    if (step.key >= kX) pc.keyboard.Extended(static_cast<uint8_t>(step.key - kX));
  }
  viewing.selectedText = "LONG.TXT";
  UseTextArea(viewing, counted);
  std::vector<std::size_t> readPerKey;
  std::vector<std::string> rows;
  // Each key's cost and screen, taken when the viewer waits for the next one.
  WatchedKeyboard watched(pc.keyboard, [&] {
    std::string shown = Row(1) + " / " + Row(24);
    if (rows.empty() || rows.back() != shown) {
      rows.push_back(shown);
      readPerKey.push_back(0);
    }
    readPerKey.back() += files.bytesRead;
    files.bytesRead = 0;
  });
  Platform watchedPlatform{counted.memory, counted.screen,      watched,        counted.clock,
                           files,          counted.directories, counted.finder, counted.interpreter,
                           counted.process};
  RunsOutOfKeys([&] { ViewFile(viewing, watchedPlatform); });
  // The search has read the file up to its mark; each key then shows a new screen.
  std::size_t first =
      std::find(rows.begin(), rows.end(), "t49977 of a long file / t50000 MARK of a long file") -
      rows.begin();
  ASSERT_EQ(rows.size(), first + std::size(steps) + 1);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    int top = steps[i].top;
    EXPECT_EQ(rows[first + i + 1], "t" + std::to_string(top) + " of a long file / t" +
                                       std::to_string(top + 23) + " of a long file")
        << i;
    EXPECT_LE(readPerKey[first + i + 1], 3 * TextReader::kBlockSize) << i;
  }
}

// A file that grows or shrinks while it is shown: the viewer never reads
// from where a line of the old file began.
TEST_F(ViewerTest, AFileThatChangesWhileShown) {
  const int up = kX + scan::kUp, down = kX + scan::kDown, pgUp = kX + scan::kPageUp,
            pgDn = kX + scan::kPageDown;
  std::string grown, shrunk;
  for (int n = 1; n <= 60; ++n) grown += "t" + std::to_string(n) + "\r\n";
  for (int n = 1; n <= 40; ++n) shrunk += "u" + std::to_string(n) + "\r\n";
  struct ChangeCase {
    std::string replacement;
    std::vector<int> before, after;
    std::string rows;
  } cases[] = {
      // Grown under the short last page: Down goes on under its last line, Up
      // shows the line before it.
      {grown, {pgDn}, {up, down, down}, Lines(24, 32, 15)},
      {grown, {pgDn}, {down, down}, Lines(25, 32, 16)},
      {grown, {pgDn}, {pgUp, pgDn, pgDn}, Lines(49, 60, 12)},
      // Shrunk to 40 other lines: the old places of lines 49 on are gone.
      {shrunk, {pgDn, pgDn, pgDn}, {pgUp}, Lines(0, -1, 24)},
      {shrunk,
       {pgDn, pgDn, pgDn},
       {pgUp, pgUp},
       "u25 u26 u27 u28 u29 u30 u31 u32 u33 u34 u35 u36 "
       "u37 u38 u39 u40 - - - - - - - -"},
      // Up writes the line before the top one, which is no more.
      {shrunk, {pgDn, pgDn, pgDn}, {up}, "- " + Lines(73, 95)},
  };
  for (const ChangeCase& c : cases) {
    WriteNumbered("CHANGE.TXT", c.replacement == grown ? 30 : 100);
    std::vector<int> keys = c.before;
    for (int key : keys) pc.keyboard.Extended(static_cast<uint8_t>(key - kX));
    state.selectedText = "CHANGE.TXT";
    UseTextArea(state, platform);
    bool changed = false;
    WatchedKeyboard watched(pc.keyboard, [&] {
      if (!changed && pc.keyboard.Remaining() == c.after.size() * 2) {
        pc.WriteFile("CHANGE.TXT", c.replacement);
        changed = true;
      }
    });
    for (int key : c.after) pc.keyboard.Extended(static_cast<uint8_t>(key - kX));
    Platform watchedPlatform = With(watched);
    RunsOutOfKeys([&] { ViewFile(state, watchedPlatform); });
    EXPECT_TRUE(changed);
    EXPECT_EQ(TextArea(), c.rows) << c.after.size() << " " << c.replacement.size();
  }
}

// A file deleted while it is shown pages back, scrolls up and is searched
// from its top as before: the viewer reads the file it has open, so a kiosk
// menu is never ended by a file that went away.
TEST_F(ViewerTest, AFileDeletedWhileShownIsStillPagedBack) {
  const int up = kX + scan::kUp, pgUp = kX + scan::kPageUp, end = kX + scan::kEnd;
  struct DeletedCase {
    std::vector<int> after;
    std::string rows;
  } cases[] = {
      {{pgUp}, Lines(25, 48)},
      {{up}, Lines(48, 71)},
      {{pgUp, pgUp, kKeyFind, 't', '3', '0', '\r'}, Lines(7, 30)},
      {{end, pgUp}, Lines(53, 76)},
  };
  for (const DeletedCase& c : cases) {
    WriteNumbered("GONE.TXT", 100);
    pc.keyboard.Extended(scan::kPageDown).Extended(scan::kPageDown);
    bool deleted = false;
    WatchedKeyboard watched(pc.keyboard, [&] {
      if (!deleted && state.lastLine == 72) deleted = platform.files.Delete("GONE.TXT") == 0;
    });
    Script(c.after);
    state.selectedText = "GONE.TXT";
    UseTextArea(state, platform);
    Platform watchedPlatform = With(watched);
    EXPECT_TRUE(RunsOutOfKeys([&] { ViewFile(state, watchedPlatform); })) << c.after.size();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(pc.FileExists("GONE.TXT"));
    EXPECT_EQ(TextArea(), c.rows) << c.after.size();
  }
}

// Lines longer than a read block show cut to the window, page and scroll as
// any other, and a word past the cut is not found in them.
TEST_F(ViewerTest, LinesLongerThanAReadBlock) {
  std::string text;
  for (int n = 1; n <= 40; ++n) {
    std::string start = "t" + std::to_string(n) + " ";
    text += start + std::string(80 - start.size(), '.') +
            std::string(TextReader::kBlockSize + 1000 * n, n % 2 ? 'x' : 'y') + " needle\r\n";
  }
  text += "the needle\r\n";
  pc.WriteFile("WIDE.TXT", text);
  auto row = [](int n) {
    std::string start = "t" + std::to_string(n) + " ";
    return start + std::string(79 - start.size(), '.');
  };
  View("WIDE.TXT", {kX + scan::kPageDown, kX + scan::kUp, kX + scan::kUp});
  EXPECT_EQ(Row(1), row(23));
  EXPECT_EQ(Row(18), row(40));
  EXPECT_EQ(Row(19), "the needle");
  View("WIDE.TXT", {kKeyFind, 'n', 'e', 'e', 'd', 'l', 'e', '\r'});
  EXPECT_EQ(Row(24), "the needle");
  EXPECT_EQ(Row(23), row(40));
  EXPECT_EQ(state.lastLine, 41);
}

// A long search draws far less often than it reads; whenever a frame may go
// out (each time it looks for a key or reads the file) the screen is the one that writing every
// line, as the steps of the search have it, would have left. A narrow window
// with long lines shows that what runs past its edge is right too.
TEST_F(ViewerTest, ALongSearchShowsAtEachFrameWhatEveryLineWouldHaveLeft) {
  state.windowLeft = 11;
  state.windowRight = 50;
  std::vector<std::string> lines;
  std::string text;
  for (int n = 1; n <= 20000; ++n) {
    std::string line = "t" + std::to_string(n) + " ";
    line += std::string(static_cast<std::size_t>((n * 37) % 79), static_cast<char>('a' + n % 26));
    lines.push_back(line.substr(0, 79));
    text += line + "\r\n";
  }
  pc.WriteFile("SEARCH.TXT", text);
  // The search's steps, one line at a time, on a screen of their own.
  PcMemory expected;
  TextScreen reference(expected);
  bool started = false;
  std::size_t linesDone = 0;
  int compared = 0;
  auto outsideThePrompt = [](const PcMemory& memory) {
    std::string row = ScreenRow(memory, 25) + std::string(80, ' ');
    return row.substr(0, 10) + row.substr(50, 30);
  };
  auto compare = [&] {
    if (!started) {
      // The first look for a key or read of the file, before the search has read a line.
      if (state.searchKey == "#!" && state.lastLine == 0 && Row(1).empty()) {
        expected = pc.memory;
        reference.SetWindow(11, 1, 50, 24);
        reference.SetAttribute(platform.screen.Attribute());
        started = true;
      }
      return;
    }
    uint8_t attribute = static_cast<uint8_t>(state.background * 16 + state.foreground);
    while (static_cast<int>(linesDone) < state.lastLine) {
      reference.GotoXY(1, 1);
      reference.DeleteRow();
      reference.WriteDirect(24, 11, lines[linesDone++], attribute);
    }
    ++compared;
    for (int row = 1; row <= 24; ++row) {
      ASSERT_EQ(Row(row), ScreenRow(expected, row)) << row << " after " << state.lastLine;
      ASSERT_EQ(AttributeRow(pc.memory, row), AttributeRow(expected, row)) << row;
    }
    ASSERT_EQ(outsideThePrompt(pc.memory), outsideThePrompt(expected)) << state.lastLine;
  };
  WatchedKeyboard watched(pc.keyboard, compare);
  pc.disk->SetLongWorkStep(compare);
  for (int key : {int(kKeyFind), int('#'), int('!'), int('\r')})
    pc.keyboard.Key(static_cast<uint8_t>(key));
  state.selectedText = "SEARCH.TXT";
  UseTextArea(state, platform);
  Platform watchedPlatform = With(watched);
  RunsOutOfKeys([&] { ViewFile(state, watchedPlatform); });
  pc.disk->SetLongWorkStep({});
  EXPECT_TRUE(started);
  EXPECT_EQ(state.lastLine, 20000);
  EXPECT_GE(compared, 20) << "at every read of the file and every look for a key";
}

TEST_F(ViewerTest, AShortFileFitsOnOnePage) {
  View("TEN.TXT", {kX + scan::kDown, kX + scan::kPageDown, kX + scan::kUp});
  EXPECT_EQ(Shown(), "short 1 .. short 10");
  View("TEN.TXT", {kX + scan::kPageUp});
  EXPECT_EQ(Shown(), "short 1 .. short 10") << "followed by empty rows";
  EXPECT_EQ(Prompt(), " ESC = RETURN TO MENU");
}

TEST_F(ViewerTest, WordSearchPositions) {
  pc.WriteFile("FIND.TXT", "alpha\r\nbeta\r\nthe Word here\r\ndelta\r\n");
  struct FindCase {
    std::string file;
    std::vector<int> keys;
    std::string bottom;  // row 24 afterwards
    int lastLine;
  } cases[] = {
      {"FIND.TXT", {kKeyFind, 'w', 'O', 'r', 'd', '\r'}, "the Word here", 3},
      {"HUNDRED.TXT", {kKeyFind, '7', '\r'}, "line 7", 7},
      {"HUNDRED.TXT", {kKeyPageDown, kKeyFind, '7', '\r'}, "line 57", 57},
      {"HUNDRED.TXT", {kKeyFind, '7', '\r', kLater, kKeyFindNext}, "line 17", 17},
      {"HUNDRED.TXT", {kKeyFind, 'z', 'z', '\r'}, "line 100", 100},
  };
  for (const FindCase& c : cases) {
    state.searchWord.Clear();
    View(c.file, c.keys);
    EXPECT_EQ(Row(24), c.bottom) << c.bottom;
    EXPECT_EQ(state.lastLine, c.lastLine) << c.bottom;
    EXPECT_EQ(Prompt(), " ESC = RETURN TO MENU");
  }
  // The match is shown in the reverse colours.
  View("FIND.TXT", {kKeyFind, 'w', 'o', 'r', 'd', '\r'});
  EXPECT_EQ(pc.memory.AttributeAt(24, 5), 0x38);
  EXPECT_EQ(pc.memory.AttributeAt(24, 3), 0x83);
  // Paging back after a search shows the page before the line found.
  View("HUNDRED.TXT", {kKeyPageDown, kKeyPageDown, kKeyFind, '8', '0', '\r', kLater, kKeyPageUp});
  EXPECT_EQ(Shown(), "line 33 .. line 56");
}

TEST_F(ViewerTest, AMatchBeyondTheRightEdgeOfANarrowWindowScrollsNothing) {
  // In a window 40 columns wide the line found runs on past its right edge;
  // the word is marked where it shows, and the text area stays as it is.
  state.windowLeft = 21;
  state.windowRight = 60;
  struct EdgeCase {
    int column;  // of the word in the line
  } cases[] = {{50}, {38}, {41}};
  for (const EdgeCase& c : cases) {
    std::string found = std::string(static_cast<std::size_t>(c.column - 1), '.') + "needle";
    pc.WriteFile("EDGE.TXT", "before\r\n" + found + "\r\nafter\r\n");
    platform.screen.SetWindow(1, 1, 80, 25);
    platform.screen.ClearWindow();
    state.searchWord.Clear();
    View("EDGE.TXT", {kKeyFind, 'n', 'e', 'e', 'd', 'l', 'e', '\r'});
    EXPECT_EQ(Row(24), std::string(20, ' ') + found) << c.column;
    EXPECT_EQ(Row(23), std::string(20, ' ') + "before") << c.column;
    int screenColumn = 20 + c.column;
    EXPECT_EQ(pc.memory.AttributeAt(24, screenColumn), 0x38) << c.column;
    EXPECT_EQ(pc.memory.AttributeAt(24, screenColumn + 5), 0x38) << c.column;
    EXPECT_EQ(pc.memory.AttributeAt(24, screenColumn - 1), 0x83) << c.column;
    EXPECT_EQ(platform.screen.WhereX(), 40) << c.column;
    EXPECT_EQ(platform.screen.WhereY(), 24) << c.column;
  }
}

TEST_F(ViewerTest, SearchingOnWithoutAWordOnlySaysHowToLeave) {
  View("HUNDRED.TXT", {kKeyFindNext});
  EXPECT_EQ(Shown(), "line 1 .. line 24");
  EXPECT_EQ(Prompt(), " ESC = RETURN TO MENU");
}

TEST_F(ViewerTest, AMissingFileRingsAndSaysSo) {
  state.selectedText = "notes.hlp";
  UseTextArea(state, platform);
  ViewFile(state, platform);
  EXPECT_EQ(Row(25), "NOTES.HLP file missing...");
  EXPECT_EQ(pc.memory.bellCount, 1u);
  EXPECT_EQ(pc.clock.Delays(), (std::vector<int>{3000}));
  EXPECT_TRUE(state.redrawMenu);
  EXPECT_FALSE(state.viewerActive);
}

TEST_F(ViewerTest, ItemKeysJumpToTheirFilesOnly) {
  pc.WriteFile("A.HLP", "file a\r\n");
  pc.WriteFile("B.HLP", "file b\r\n");
  state.items[0] = {'A', "A.HLP", ""};
  state.items[1] = {'B', "B.HLP", ""};
  state.items[2] = {'S', "SUB.MNU", ""};
  state.items[3] = {'C', ">CALC.EXE", ">CALC.EXE"};
  state.userLog = true;
  View("A.HLP", {'B'});
  EXPECT_EQ(Row(1), "file b");
  View("A.HLP", {'S', 'C'});
  EXPECT_EQ(Row(1), "file a");
  EXPECT_NE(pc.ReadFile("TAVIK.LOG").find("READ: B.HLP"), std::string::npos);
}

TEST_F(ViewerTest, TheFileComesBackAfterTheInformationNotice) {
  View("HUNDRED.TXT", {kKeyPageDown, kX + scan::kAltF1, ' '});
  EXPECT_EQ(Shown(), "line 1 .. line 24");
  EXPECT_EQ(state.keyCode, kKeyEnter);
}

// The Alt keys that use the prompt line leave the viewer as it was: the next
// line scrolls in at the bottom of the text area, under the viewer's status.
TEST_F(ViewerTest, ScrollingGoesOnAfterTheAltKeys) {
  struct AltCase {
    std::vector<int> keys;
  } cases[] = {
      {{kX + scan::kAltF1, ' ', kKeyLineDown}},
      {{kX + scan::kAltS, '\r', kKeyLineDown}},
      {{kX + scan::kAltS, '1', '5', '0', '0', '\r', '\r', kKeyLineDown}},
  };
  for (const AltCase& c : cases) {
    state.scheduledTime = kNoScheduledTime;
    View("HUNDRED.TXT", c.keys);
    EXPECT_EQ(Shown(), "line 2 .. line 25") << c.keys.size();
    EXPECT_EQ(Prompt(), " ESC = RETURN TO MENU") << c.keys.size();
  }
}

TEST_F(ViewerTest, TheKeyEndingTheWordGoesOn) {
  View("HUNDRED.TXT", {kKeyFind, '7', '\r'});
  EXPECT_TRUE(state.textFile.open) << "Enter: the viewer waits for the next key";
  View("HUNDRED.TXT", {kKeyFind, '7', kKeyEsc});
  EXPECT_EQ(Row(24), "line 7") << "the word was looked for";
  EXPECT_FALSE(state.textFile.open) << "Esc: back to the menu";
  EXPECT_FALSE(state.viewerActive);
}

TEST_F(ViewerTest, ContextHelpShowsItsOwnStatus) {
  state.contextView = true;
  View("TEN.TXT", {});
  EXPECT_EQ(Prompt(), " ESC = EXIT");
}

TEST_F(ViewerTest, ATimedRunDueWhileViewingIsLeftForTheMenu) {
  state.scheduledTime = 1346;
  state.lastRunTime = 1300;
  pc.keyboard.Wait(2 * 60 * 1000).Type("x");
  state.selectedText = "TEN.TXT";
  UseTextArea(state, platform);
  ViewFile(state, platform);
  EXPECT_TRUE(state.timedRunDue);
  EXPECT_FALSE(state.textFile.open);
  EXPECT_FALSE(state.viewerActive);
}

// End shows the last page at once, found from the end of the file. The
// pages after it are those that paging from the top gives: End and Down
// taken line by line from the first page must lead to the same screens
// whatever keys follow.
TEST_F(ViewerTest, AfterEndTheKeysShowWhatTheyShowHavingComeDownLineByLine) {
  std::mt19937 random(7);
  const int moves[] = {kX + scan::kUp, kX + scan::kDown, kX + scan::kPageUp, kX + scan::kPageDown};
  // The whole screen shown, and a terminal of 20 rows, whose pages are 19 rows.
  for (int shown : {25, 20}) {
    pc.memory.shownRows = shown;
    const int rows = shown == 25 ? 24 : shown - 1;
    for (int count : {25, 30, 49, 100}) {
      WriteNumbered("T.TXT", count);
      View("T.TXT", {kX + scan::kEnd});
      EXPECT_EQ(TextArea(), Lines(count - rows + 1, count, 24 - rows)) << count;
      for (int round = 0; round < 25; ++round) {
        std::vector<int> keys;
        for (int i = 0; i < 12; ++i) keys.push_back(moves[random() % 4]);
        std::vector<int> byEnd = {kX + scan::kEnd},
                         byDown(static_cast<std::size_t>(count - rows), kX + scan::kDown);
        byEnd.insert(byEnd.end(), keys.begin(), keys.end());
        byDown.insert(byDown.end(), keys.begin(), keys.end());
        View("T.TXT", byDown);
        std::string expected = TextArea();
        View("T.TXT", byEnd);
        EXPECT_EQ(TextArea(), expected)
            << shown << " rows shown, " << count << " lines, round " << round;
      }
    }
  }
}

TEST_F(ViewerTest, EndOnAShortFileAndHomeAfterIt) {
  View("TEN.TXT", {kX + scan::kEnd});
  EXPECT_EQ(Shown(), "short 1 .. short 10");
  WriteNumbered("T.TXT", 100);
  View("T.TXT", {kX + scan::kEnd, kX + scan::kHome});
  EXPECT_EQ(TextArea(), Lines(1, 24));
  View("T.TXT", {kX + scan::kEnd, kX + scan::kHome, kX + scan::kPageDown});
  EXPECT_EQ(TextArea(), Lines(25, 48)) << "the numbers known again after Home";
  View("T.TXT", {kX + scan::kEnd, kX + scan::kPageUp, kX + scan::kPageUp, kX + scan::kPageUp,
                 kX + scan::kPageUp, kX + scan::kPageUp, kX + scan::kPageDown});
  EXPECT_EQ(TextArea(), Lines(25, 48)) << "paged back to the top, the numbers are the file's";
}

// The text ends at its first Ctrl-Z, also when the encoding was settled
// before reading that far (a code page 437 byte on line 1).
TEST_F(ViewerTest, EndStopsAtTheFirstCtrlZ) {
  std::string text = "\xC9 box\r\n";
  for (int n = 2; n <= 60; ++n) text += "t" + std::to_string(n) + "\r\n";
  text += "\x1A";
  for (int n = 61; n <= 90; ++n) text += "t" + std::to_string(n) + "\r\n";
  pc.WriteFile("Z.TXT", text);
  View("Z.TXT", {kX + scan::kEnd});
  EXPECT_EQ(TextArea(), Lines(37, 60));
  View("Z.TXT", {kX + scan::kEnd, kX + scan::kEnd, kX + scan::kDown});
  EXPECT_EQ(TextArea(), Lines(37, 60));
}

// At a menu End is the letter O; in a shown file it is the last page, and
// the key O still shows the file of the item O.
TEST_F(ViewerTest, EndIsNoLongerTheItemO) {
  WriteNumbered("T.TXT", 100);
  state.items[0] = {'O', "TEN.TXT", {}};
  View("T.TXT", {kX + scan::kEnd});
  EXPECT_EQ(TextArea(), Lines(77, 100));
  View("T.TXT", {'O'});
  EXPECT_EQ(Shown(), "short 1 .. short 10");
}

}  // namespace
}  // namespace tavik::runtime
