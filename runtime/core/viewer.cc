// The text viewer and its word search.
#include "runtime/core/viewer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/dos_error.h"
#include "runtime/core/backward_lines.h"
#include "runtime/core/disk_steps.h"
#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_text.h"
#include "runtime/exec/extended_keys.h"
#include "runtime/exec/input_line.h"
#include "runtime/exec/timed_runs.h"
#include "runtime/exec/usage_log.h"

namespace tavik::runtime {

namespace {

// The viewer's pages are as long as the rows of the text area the user sees
// at once: on a terminal smaller than the screen, which shows row 25 and a
// window of the rows above it, a page of the whole text area would hide its
// last rows, so that paging would skip lines, a match found on the bottom row
// would not be seen and the file's last line could not be reached.
int ShownPageRows(const RuntimeState& state, const Platform& platform) {
  int rows = TextAreaHeight(state);
  int shown = platform.memory.shownRows;
  if (shown >= kScreenRows) return rows;
  // The window holds the text area, and the prompt line too unless that is row 25.
  int room = shown - 1 - (state.windowBottom == kScreenRows ? 0 : 1);
  return std::clamp(room, 1, rows);
}
int PageRows(const RuntimeState& state) { return state.pageRows; }
// The screen rows of a page: the text area's first rows, under which row 25
// always shows; or, when the prompt line is another row, the rows just above
// it, so that the window holds them both.
int PageTop(const RuntimeState& state) {
  return state.windowBottom == kScreenRows ? state.windowTop : state.windowBottom - state.pageRows;
}
int PageBottom(const RuntimeState& state) { return PageTop(state) + state.pageRows - 1; }

// The rows the viewer pages in, as the text window.
void UsePageArea(RuntimeState& state, Platform& platform) {
  platform.screen.SetWindow(state.windowLeft, PageTop(state), state.windowRight, PageBottom(state));
}

// Fits the pages to the rows shown; the rows of the text area below them are blank.
void FitPages(RuntimeState& state, Platform& platform) {
  UseTextArea(state, platform);
  platform.screen.ClearWindow();
  state.pageRows = ShownPageRows(state, platform);
  UsePageArea(state, platform);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A name as the log and the prompt line show it, in code page 437: a name
// kept in UTF-8 (a help screen named in another script) with its stand-ins.
std::string PcName(std::string_view name) {
  return DetectEncoding(name) == TextEncoding::kCp437 ? std::string(name) : Cp437FromUtf8(name);
}

// Every line is read through here, so that the index learns where it starts
// (while the numbers of the lines are known), and so do the recent starts.
std::string_view NextLine(RuntimeState& state, std::size_t cut = kMaxLineLength) {
  TextReader& reader = state.textFile.reader;
  if (!state.linesFromEnd) state.lineIndex.Note(reader.NextLine(), reader.Offset());
  auto& recent =
      state.recentStarts[static_cast<std::size_t>(reader.NextLine()) % state.recentStarts.size()];
  recent = {reader.NextLine(), reader.Offset()};
  return reader.ReadLineView(cut);
}
// The next line written at the cursor, with the characters beside its bytes.
void WriteNextLine(RuntimeState& state, Platform& platform) {
  std::string_view line = NextLine(state);
  platform.screen.Write(line, state.textFile.reader.LineWide());
}
bool MoreLines(RuntimeState& state) {
  return state.textFile.open && !state.textFile.reader.AtEnd();
}

// A file that has become shorter since it was indexed has changed under the
// viewer: what the index knows of it is forgotten.
void CheckFileSize(RuntimeState& state, Platform& platform) {
  FileHandle handle = state.textFile.handle;
  // The reading goes on from where the reader stands (after a byte order mark).
  int64_t size = 0, start = 0, back = 0;
  if (platform.files.Seek(handle, 0, SeekFrom::kCurrent, start) != dos::kOk ||
      platform.files.Seek(handle, 0, SeekFrom::kEnd, size) != dos::kOk ||
      platform.files.Seek(handle, start, SeekFrom::kStart, back) != dos::kOk) {
    size = 0;
  }
  if (size < state.viewedFileSize) {
    state.lineIndex.Clear();
    state.viewedClearOfCtrlZ = 0;
  }
  state.viewedFileSize = size;
}

// Paging back reads the file already open from its first line again: a
// file deleted or replaced under a name meanwhile still shows as it was
// read, and one written over in place shows as it is now.
void Rewind(RuntimeState& state, Platform& platform) {
  state.textFile.reader.SeekToLine(0, 1);
  CheckFileSize(state, platform);
}

constexpr int kReadOnRatherThanSeek = 64;  // lines

// Reads on from the nearest line the index knows until the next line read
// is line `line` (or the file ends first). The screen is what reading from
// the first line would give; only the reading is shorter.
void GoToLine(RuntimeState& state, int line) {
  TextReader& reader = state.textFile.reader;
  LineIndex::Mark mark = state.lineIndex.Nearest(line);
  // Already on the way, or a page or so short of it: reading on is cheaper than a seek.
  if (reader.NextLine() <= line &&
      (mark.line < reader.NextLine() || line - reader.NextLine() <= kReadOnRatherThanSeek)) {
    mark = {};
  }
  if (mark.line > 1 && !reader.SeekToLine(mark.offset, mark.line)) {
    // No line starts there any more: the file has changed.
    state.lineIndex.Clear();
    reader.SeekToLine(0, 1);
  } else if (mark.line == 1 && reader.NextLine() > line) {
    reader.SeekToLine(0, 1);
  }
  while (reader.NextLine() < line && MoreLines(state)) NextLine(state, 0);
}

// The number the top line of the last page gets after End: far from line 1,
// so that no test of the numbers takes it for the first page.
constexpr int kLastPageTop = 1 << 30;

int64_t TextStart(const RuntimeState& state) {
  return state.textFile.reader.Encoding() == TextEncoding::kUtf8WithBom
             ? static_cast<int64_t>(kUtf8Bom.size())
             : 0;
}

BackwardLines ReadBackwards(RuntimeState& state, Platform& platform) {
  return BackwardLines(platform.files, platform.process, state.textFile.handle, TextStart(state));
}

// The page whose row 1 shows the line that starts at `offset`, numbered `top`.
void ShowPageFrom(RuntimeState& state, Platform& platform, int64_t offset, int top) {
  const int height = PageRows(state);
  TextScreen& screen = platform.screen;
  TextReader& reader = state.textFile.reader;
  if (!reader.SeekToLine(offset, top)) {
    // The file has changed under the viewer: its first page again.
    state.linesFromEnd = false;
    reader.SeekToLine(0, 1);
    top = 1;
  }
  screen.ClearWindow();
  state.topLine = top;
  state.lastLine = top - 1;
  for (int row = 1; row <= height && MoreLines(state); ++row) {
    if (row > 1) screen.WriteLine();
    screen.Write(NextLine(state));
    ++state.lastLine;
  }
  screen.GotoXY(WindowWidth(state), height);
}

// Where line `line` starts, after End: found back from the top line shown.
// Nullopt when it lies at or before line 1: the numbers are then made the
// file's own, and the lines are found by them again.
std::optional<int64_t> StartFromEnd(RuntimeState& state, Platform& platform, int line) {
  const auto& top =
      state.recentStarts[static_cast<std::size_t>(state.topLine) % state.recentStarts.size()];
  int64_t at = top.line == state.topLine ? top.offset : TextStart(state);
  BackwardLines back = ReadBackwards(state, platform);
  int number = state.topLine;
  while (number > line && at > TextStart(state)) {
    at = back.StartBefore(at);
    --number;
  }
  if (at > TextStart(state)) return at;
  int shift = number - 1;
  state.topLine -= shift;
  state.lastLine -= shift;
  state.linesFromEnd = false;
  return std::nullopt;
}

// End: the last page, found by reading back from the end of the text; the
// whole file on one page is its first page.
void ShowLastPage(RuntimeState& state, Platform& platform) {
  Rewind(state, platform);
  BackwardLines back = ReadBackwards(state, platform);
  int64_t end = back.TextEnd(state.viewedClearOfCtrlZ, state.viewedFileSize);
  state.viewedClearOfCtrlZ = end;
  int64_t top = end;
  for (int rows = 0; rows < PageRows(state) && top > TextStart(state); ++rows)
    top = back.StartBefore(top);
  state.linesFromEnd = top > TextStart(state);
  if (!state.linesFromEnd) {
    ShowPageFrom(state, platform, 0, 1);
    return;
  }
  state.recentStarts.fill({});
  ShowPageFrom(state, platform, top, kLastPageTop);
}

// The page whose row 1 shows line `top` (rows for lines before line 1, or
// past the end of the file, stay blank).
void ShowPage(RuntimeState& state, Platform& platform, int top) {
  const int height = PageRows(state);
  TextScreen& screen = platform.screen;
  if (state.linesFromEnd) {
    int before = state.topLine;
    if (std::optional<int64_t> start = StartFromEnd(state, platform, top)) {
      ShowPageFrom(state, platform, *start, top);
      return;
    }
    top -= before - state.topLine;
  }
  Rewind(state, platform);
  GoToLine(state, top < 1 ? 1 : top);
  screen.ClearWindow();
  state.topLine = top;
  state.lastLine = (top < 1 ? 1 : top) - 1;
  for (int row = 1; row <= height; ++row) {
    if (row > 1) screen.WriteLine();
    int line = top + row - 1;
    if (line < 1 || !MoreLines(state)) continue;
    WriteNextLine(state, platform);
    state.lastLine = line;
  }
  screen.GotoXY(WindowWidth(state), height);
}

// True when rows below the last line shown are blank (a short last page).
bool PageIsShort(const RuntimeState& state) {
  return state.lastLine < state.topLine + PageRows(state) - 1;
}

void LineDown(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  if (PageIsShort(state)) {
    // The file has grown under a short last page: the line goes on the first
    // blank row, under the last one shown.
    screen.GotoXY(1, state.lastLine - state.topLine + 2);
    WriteNextLine(state, platform);
    screen.GotoXY(WindowWidth(state), PageRows(state));
  } else {
    screen.WriteLine();
    WriteNextLine(state, platform);
    ++state.topLine;
  }
  ++state.lastLine;
}

// Up shows the line before the top one; only a full page loses its last row.
void LineUp(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  if (state.linesFromEnd) {
    if (std::optional<int64_t> start = StartFromEnd(state, platform, state.topLine - 1)) {
      ShowPageFrom(state, platform, *start, state.topLine - 1);
      return;
    }
  }
  bool fullPage = !PageIsShort(state);
  screen.GotoXY(1, 1);
  screen.InsertRow();
  --state.topLine;
  Rewind(state, platform);
  GoToLine(state, state.topLine);
  WriteNextLine(state, platform);
  if (fullPage) --state.lastLine;
  GoToLine(state, state.lastLine + 1);
  screen.GotoXY(WindowWidth(state), PageRows(state));
}

// PgUp shows the page that ends just above the top line shown.
void PageUp(RuntimeState& state, Platform& platform) {
  int top = state.topLine - PageRows(state);
  if (state.linesFromEnd) {
    if (std::optional<int64_t> start = StartFromEnd(state, platform, top)) {
      ShowPageFrom(state, platform, *start, top);
      return;
    }
    top = state.topLine - PageRows(state);
  }
  ShowPage(state, platform, top < 1 ? 1 : top);
}

void PageDown(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  screen.ClearWindow();
  int from = state.lastLine;
  state.topLine = from + 1;
  while (MoreLines(state) && state.lastLine < from + PageRows(state)) {
    if (state.lastLine > from) screen.WriteLine();
    WriteNextLine(state, platform);
    ++state.lastLine;
  }
}

// Opens and shows the first page; false when the file cannot be opened.
// Another file than the one shown starts with an empty index.
bool ShowFirstPage(RuntimeState& state, Platform& platform, bool sameFile) {
  if (state.userLog) LogUsage(state, platform, "READ: " + PcName(state.selectedText));
  state.linesFromEnd = false;
  if (!sameFile) {
    state.lineIndex.Clear();
    state.viewedFileSize = 0;
    state.viewedEncoding.reset();
  }
  bool known = state.viewedEncoding.has_value();
  if (!OpenTextFile(state, platform, state.selectedText, state.viewedEncoding)) return false;
  state.viewedEncoding = state.textFile.reader.Encoding();
  if (!known) state.viewedClearOfCtrlZ = state.textFile.reader.ClearOfCtrlZTo();
  CheckFileSize(state, platform);
  FitPages(state, platform);
  std::string status = state.contextView ? " ESC = EXIT            " : " ESC = RETURN TO MENU  ";
  int width = WindowWidth(state);
  if (static_cast<int>(status.size()) < width) status.resize(static_cast<std::size_t>(width), ' ');
  ShowPrompt(state, platform, status);
  int n = 1;
  while (MoreLines(state) && n < PageRows(state) + 1) {
    if (n > 1) platform.screen.WriteLine();
    WriteNextLine(state, platform);
    ++n;
  }
  state.topLine = 1;
  state.lastLine = n - 1;
  platform.screen.GotoXY(width, PageRows(state));
  return true;
}

// A search reads far more lines than a frame can show. Each line it reads
// scrolls the text area up and is written on its last row; the screen is
// brought up to date only before a frame can go out (when a key is looked
// for or the file is read) and at the end, and then it is what it would be
// had every line been written: the last lines read, and what the longer ones
// wrote past the window's right edge, which the scrolling leaves where it is.
class SearchTrail {
 public:
  void Add(std::string_view line, std::span<const WideChar> wide, int width) {
    Slot& slot = slots_[static_cast<std::size_t>(count_ % kScreenRows)];
    slot.length = line.size();
    std::copy(line.begin(), line.end(), slot.bytes.begin());
    slot.hasWide = !wide.empty();
    std::copy(wide.begin(), wide.end(), slot.wide.begin());
    if (static_cast<int>(line.size()) > width) {
      std::string_view past = line.substr(static_cast<std::size_t>(width));
      std::copy(past.begin(), past.end(), overflow_.begin());
      std::fill(overflowWide_.begin(), overflowWide_.end(), WideChar{});
      if (!wide.empty()) std::copy(wide.begin() + width, wide.end(), overflowWide_.begin());
      overflowLength_ = std::max(overflowLength_, past.size());
    }
    ++count_;
  }
  std::string_view Last() const { return Line(count_ - 1); }
  bool Empty() const { return count_ == 0; }

  // The screen as the lines read since the last drawing would have left it.
  void Draw(RuntimeState& state, Platform& platform) {
    if (count_ == 0) return;
    TextScreen& screen = platform.screen;
    uint8_t attribute = static_cast<uint8_t>((state.background * 16 + state.foreground) & 255);
    ShowPrompt(state, platform, " Looking for \"" + state.searchKey.Str() + "\"...");
    if (overflowLength_ > 0) {
      screen.WriteDirect(PageBottom(state), state.windowRight + 1,
                         std::string_view(overflow_.data(), overflowLength_),
                         std::span(overflowWide_.data(), overflowLength_), attribute);
    }
    const int height = PageRows(state);
    if (count_ < height) {
      for (int i = 0; i < count_; ++i) {
        screen.GotoXY(1, 1);
        screen.DeleteRow();
        screen.WriteDirect(PageBottom(state), state.windowLeft, Line(i), Wide(i), attribute);
      }
    } else {
      // Every row has scrolled away: each shows a line read since, on the
      // blanks that scrolling in left, and only its part inside the window
      // moved with it (what ran past the edge is written above).
      screen.ClearWindow();
      const auto width = static_cast<std::size_t>(WindowWidth(state));
      for (int row = 1; row <= height; ++row) {
        int i = count_ - height + row - 1;
        std::string_view line = Line(i).substr(0, width);
        screen.WriteDirect(PageTop(state) + row - 1, state.windowLeft, line,
                           Wide(i).subspan(0, Wide(i).empty() ? 0 : line.size()), attribute);
      }
    }
    lastDrawn_ = Line(count_ - 1);
    lastDrawnWide_ = Wide(count_ - 1);
    count_ = 0;
    overflowLength_ = 0;
  }
  // The line drawn last on the bottom row.
  std::string_view LastDrawn() const { return lastDrawn_; }
  std::span<const WideChar> LastDrawnWide() const { return lastDrawnWide_; }

 private:
  struct Slot {
    std::array<char, kMaxLineLength> bytes{};
    std::size_t length = 0;
    std::array<WideChar, kMaxLineLength> wide{};
    bool hasWide = false;
  };
  std::string_view Line(int i) const {
    const Slot& slot = slots_[static_cast<std::size_t>(i % kScreenRows)];
    return std::string_view(slot.bytes.data(), slot.length);
  }
  std::span<const WideChar> Wide(int i) const {
    const Slot& slot = slots_[static_cast<std::size_t>(i % kScreenRows)];
    return slot.hasWide ? std::span(slot.wide.data(), slot.length) : std::span<const WideChar>();
  }

  std::array<Slot, kScreenRows> slots_{};
  int count_ = 0;  // lines read since the last drawing
  std::array<char, kMaxLineLength> overflow_{};
  std::array<WideChar, kMaxLineLength> overflowWide_{};
  std::size_t overflowLength_ = 0;
  std::string_view lastDrawn_;
  std::span<const WideChar> lastDrawnWide_;
};

// Where the upper-cased key first lies in the line, ignoring case; npos when
// it is not there.
std::size_t FindCaseBlind(std::string_view line, std::string_view key) {
  if (key.empty() || key.size() > line.size()) return std::string_view::npos;
  const uint8_t first = static_cast<uint8_t>(key[0]);
  for (std::size_t i = 0; i + key.size() <= line.size(); ++i) {
    if (UpperCase(static_cast<uint8_t>(line[i])) != first) continue;
    std::size_t j = 1;
    while (j < key.size() &&
           UpperCase(static_cast<uint8_t>(line[i + j])) == static_cast<uint8_t>(key[j]))
      ++j;
    if (j == key.size()) return i;
  }
  return std::string_view::npos;
}

std::span<const WideChar> SearchWide(const RuntimeState& state) {
  if (!state.searchHasWide) return {};
  return std::span(state.searchWide.data(), state.searchWord.Length());
}

// The typed word laid out in columns as a file's text is, so that a wide
// character or a combining mark typed matches the same in a line.
void TakeSearchWord(RuntimeState& state, std::string_view typed, std::span<const WideChar> wide) {
  std::string utf8;
  AppendUtf8OfColumns(typed, wide, utf8);
  ColumnText columns = ColumnsOfUtf8(utf8, state.searchWord.kCapacity);
  state.searchWord = Text<20>::Cut(columns.bytes);
  state.searchKey = Text<20>::Cut(UpperCaseText(state.searchWord));
  state.searchHasWide = !columns.wide.empty();
  state.searchWide.fill(WideChar{});
  std::copy(columns.wide.begin(), columns.wide.end(), state.searchWide.begin());
}

// Lines read between two looks for a key; a key typed meanwhile waits this long.
constexpr int kLinesBetweenKeyChecks = 4096;

// Reads on until a line holds the word, the file ends or a key is waiting
// (the key is left for the viewer). A match is left on the bottom row, marked.
void SearchOn(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  SearchTrail trail;
  std::string_view key = state.searchKey.View();
  std::size_t found = std::string_view::npos;
  for (int untilCheck = 0;; --untilCheck) {
    if (untilCheck == 0) {
      trail.Draw(state, platform);
      if (platform.keyboard.KeyPressed()) break;
      untilCheck = kLinesBetweenKeyChecks;
    } else if (!state.textFile.reader.LineBuffered()) {
      // Reading the file may send a frame too.
      trail.Draw(state, platform);
    }
    if (!MoreLines(state)) break;
    std::string_view line = NextLine(state);
    std::span<const WideChar> wide = state.textFile.reader.LineWide();
    trail.Add(line, wide, WindowWidth(state));
    ++state.lastLine;
    ++state.topLine;
    found = state.searchHasWide || !wide.empty() ? FindColumns(line, wide, key, SearchWide(state))
                                                 : FindCaseBlind(line, key);
    if (found != std::string_view::npos) break;
  }
  trail.Draw(state, platform);
  if (found == std::string_view::npos) return;
  // The word is marked straight in the screen, over the line as it was
  // written: in a narrow window it may lie on or past the right edge, where
  // writing at the cursor would wrap and scroll the text area.
  UseReverseColours(state, platform);
  std::size_t length = state.searchWord.Length();
  std::span<const WideChar> wide = trail.LastDrawnWide();
  screen.WriteDirect(PageBottom(state), state.windowLeft + static_cast<int>(found),
                     trail.LastDrawn().substr(found, length),
                     wide.empty() ? wide : wide.subspan(found, length), screen.Attribute());
  UseMenuColours(state, platform);
  screen.GotoXY(WindowWidth(state), PageRows(state));
}

// The first slot with this key naming a file to show (no sub-menu, no command).
const MenuItem* ItemFileOf(RuntimeState& state, uint8_t key) {
  if (key == 0) return nullptr;
  for (const MenuItem& item : state.items) {
    if (item.key != key) continue;
    if (!EndsWith(item.text, ".MNU") && !(item.text.Length() > 0 && item.text.At(0) == '>'))
      return &item;
  }
  return nullptr;
}

}  // namespace

void ViewFile(RuntimeState& state, Platform& platform) {
  state.viewerActive = true;
  bool open = ShowFirstPage(state, platform, false);
  while (open) {
    WaitForKeyWithClock(state, platform);
    state.redrawMenu = false;
    bool extended = state.keyCode == 0 && platform.keyboard.KeyPressed();
    HandleExtendedKey(state, platform);
    if (!state.redrawMenu && ShownPageRows(state, platform) != state.pageRows) {
      // The terminal was resized: the page from the same top line, as long as
      // the rows now shown; then the key.
      FitPages(state, platform);
      ShowPage(state, platform, state.topLine);
    }
    uint8_t key = state.keyCode;
    // End, which counts as the letter O at a menu, has a meaning of its own here.
    if (extended && key == scan::kEnd) {
      ShowLastPage(state, platform);
      continue;
    }
    if (state.redrawMenu) {
      // The information notice took the menu window: the file starts again
      // in the text area.
      CloseTextFile(state, platform);
      UsePageArea(state, platform);
      open = ShowFirstPage(state, platform, true);
      continue;
    }
    if (key == kKeyTimedRun && state.timedRunFired) {
      // The run falls due while a file is shown: the viewer closes and the
      // menu carries the run out.
      state.timedRunDue = true;
      CloseTextFileQuietly(state, platform);
      break;
    }
    if (key == kKeyFind || key == kKeyFindNext) {
      FindWord(state, platform);
      // The key that ended the word goes on like any other: Esc leaves the file.
      key = state.keyCode;
    }
    if (const MenuItem* item = ItemFileOf(state, key)) {
      state.selectedText = item->text;
      CloseTextFile(state, platform);
      open = ShowFirstPage(state, platform, false);
      continue;
    }
    if (key == kKeyLineDown && MoreLines(state)) {
      LineDown(state, platform);
    } else if (key == kKeyPageDown && MoreLines(state)) {
      PageDown(state, platform);
    } else if (key == kKeyLineUp && state.topLine > 1) {
      LineUp(state, platform);
    } else if (key == kKeyPageUp) {
      PageUp(state, platform);
    } else if (key == kKeyTopMenu) {
      CloseTextFile(state, platform);
      open = ShowFirstPage(state, platform, true);
    } else if (key == kKeyEsc) {
      CloseTextFileQuietly(state, platform);
      break;
    }
  }
  if (!open) {
    platform.screen.WriteChar(7);
    ShowPrompt(state, platform, UpperCaseText(PcName(state.selectedText)) + " file missing...");
    platform.clock.Delay(3000);
  }
  state.redrawMenu = true;
  state.viewerActive = false;
}

void FindWord(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  const int height = PageRows(state);
  const int width = WindowWidth(state);
  uint8_t mode = state.keyCode;
  if (mode == kKeyFind) {
    UseMenuWindow(state, platform);
    screen.NormalCursor();
    ShowPrompt(state, platform, " Word to find: ");
    // Only a word's first 20 columns are looked for; it may be in any script.
    platform.keyboard.TakeAnyCharacter(true);
    std::vector<WideChar> typedWide;
    std::string typed = InputLine(state, platform, typedWide);
    platform.keyboard.TakeAnyCharacter(false);
    TakeSearchWord(state, typed, typedWide);
    screen.HideCursor();
    UsePageArea(state, platform);
  }
  if (!state.searchWord.Empty()) {
    if (mode == kKeyFind &&
        (state.lastLine == height || (!MoreLines(state) && state.lastLine < height))) {
      Rewind(state, platform);
      screen.ClearWindow();
      screen.GotoXY(1, height);
      // No line has been read yet: the count stays the number of the last line shown.
      state.lastLine = 0;
      state.topLine = 1 - height;
    } else if (PageIsShort(state) && MoreLines(state)) {
      // The file has grown under a short last page: the lines found scroll in
      // under the last one shown, as on a full page.
      ShowPage(state, platform, state.lastLine - height + 1);
    }
    screen.GotoXY(width, height);
    SearchOn(state, platform);
  }
  ShowPrompt(state, platform, " ESC = RETURN TO MENU");
  screen.GotoXY(width, height);
}

}  // namespace tavik::runtime
