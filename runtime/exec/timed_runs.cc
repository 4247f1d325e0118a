// The key wait with the clock, and Alt-S.
#include "runtime/exec/timed_runs.h"

#include <array>
#include <string>

#include "platform/dos_error.h"
#include "runtime/core/menu_loader.h"
#include "runtime/core/prompt_line.h"
#include "runtime/exec/input_line.h"
#include "runtime/exec/usage_log.h"

namespace tavik::runtime {

namespace {

// The '@' lines of the current menu file give the first run of the new day.
// The file is read through a reader of its own: the shared one may be in the
// middle of a file the viewer shows.
void ReadScheduleAgain(RuntimeState& state, Platform& platform) {
  FileHandle handle = -1;
  if (platform.files.Open(state.currentMenu, OpenMode::kRead, handle) != dos::kOk) return;
  TextReader reader(platform.files, platform.process);
  reader.Attach(handle);
  for (int line = 0; line < 24 && !reader.AtEnd(); ++line) reader.SkipLine();
  LoadMenuItems(state, platform, reader);
  reader.Detach();
  int error = platform.files.Close(handle);
  if (error != dos::kOk) platform.process.RuntimeError(error, "WaitForKeyWithClock");
}

// `previousTime` is the time of day read before this one. A lastRunTime above
// 1:00 tells that midnight has not been dealt with yet; so does a last reading
// in the afternoon or evening, for after a day without any timed run
// lastRunTime is still -1 from the night before, and a run set for the next
// day would otherwise never come down.
void RollOverMidnight(RuntimeState& state, Platform& platform, int previousTime) {
  if (state.nowTime > 100 || (state.lastRunTime <= 100 && previousTime < 1200)) return;
  state.lastRunTime = -1;
  if (state.scheduledTime >= 2400 && state.scheduledTime <= 4800) {
    state.scheduledTime -= 2400;
  } else {
    state.scheduledTime = kNoScheduledTime;
    ReadScheduleAgain(state, platform);
  }
}

// A time of day from a scheduled time that may lie on the next day.
int TimeOfDay(int scheduled) { return scheduled > 2400 ? scheduled - 2400 : scheduled; }

// The scheduled item without its first character (its separator or ">"); a
// timed-run line that ends with its time leaves the item empty.
std::string_view ItemShown(const RuntimeState& state) {
  std::string_view item = state.scheduledItem.View();
  return item.empty() ? item : item.substr(1);
}

}  // namespace

void WaitForKeyWithClock(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  bool showDate = state.windowRight - state.windowLeft > 53;
  bool showClock = state.windowRight - state.windowLeft > 35;
  if (showDate)
    screen.WriteAside(state.windowBottom, state.windowRight - 25, DateText(platform.clock),
                      state.promptAttribute);
  while (true) {
    if (platform.keyboard.KeyPressed()) break;
    DateTime now = platform.clock.Now();
    int previousTime = state.nowTime;
    state.nowTime = now.hour * 100 + now.minute;
    if (state.menuMode) {
      RollOverMidnight(state, platform, previousTime);
      if (state.nowTime > state.lastRunTime && state.nowTime >= state.scheduledTime) {
        state.lastRunTime = state.scheduledTime;
        state.scheduledTime = kNoScheduledTime;
        state.keyCode = kKeyTimedRun;
        state.timedRunFired = true;
        return;
      }
    }
    // The date is written again on every pass, so that it is right after midnight too.
    if (showDate)
      screen.WriteAside(state.windowBottom, state.windowRight - 25, DateText(platform.clock),
                        state.promptAttribute);
    if (showClock)
      screen.WriteAside(state.windowBottom, state.windowRight - 9,
                        ClockText(state.nowTime, state.twentyFourHourClock), state.promptAttribute);
    // Sleep until the minute shown changes, or a key comes.
    int untilNextMinute = (60 - now.second) * 1000 - now.hundredths * 10;
    platform.keyboard.WaitForKey(untilNextMinute > 0 ? untilNextMinute : 1);
  }
  state.timedRunFired = false;
  state.keyCode = UpperCase(platform.keyboard.ReadKey());
}

void SetTimedRun(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  // The answers are typed on the prompt line, also when the viewer's text area
  // is the window; the caller's window, cursor and prompt line come back at the
  // end, so that the viewer goes on where it was.
  int left = screen.WindowLeft(), top = screen.WindowTop(), right = screen.WindowRight(),
      bottom = screen.WindowBottom();
  int x = screen.WhereX(), y = screen.WhereY();
  // The menu file's window is taken as written: keep the prompt line only
  // when it lies on the screen.
  bool keepPrompt = state.windowLeft >= 1 && state.windowLeft <= state.windowRight &&
                    state.windowRight <= kScreenColumns && state.windowBottom >= 1 &&
                    state.windowBottom <= kScreenRows;
  std::array<uint8_t, 2 * kScreenColumns> promptLine{};
  if (keepPrompt)
    screen.SaveRectangle(state.windowLeft, state.windowBottom, state.windowRight,
                         state.windowBottom, promptLine);
  UseMenuWindow(state, platform);
  screen.NormalCursor();
  int promptRow = state.windowBottom - state.windowTop + 1;

  std::string prompt = " Execution time: ";
  if (state.scheduledTime != kNoScheduledTime)
    prompt += ClockText(TimeOfDay(state.scheduledTime), state.twentyFourHourClock);
  ShowPrompt(state, platform, prompt);
  screen.GotoXY(18, promptRow);
  std::string answer = InputLine(state, platform);
  if (!answer.empty() && answer[0] != ' ') {
    state.scheduledTime =
        ParseClockTime(std::string_view(answer).substr(0, 8), state.twentyFourHourClock);
    if (state.scheduledTime < state.nowTime) state.scheduledTime += 2400;
  }

  if (state.scheduledTime < kNoScheduledTime) {
    ShowPrompt(state, platform, " Item to execute: " + std::string(ItemShown(state).substr(0, 30)));
    screen.GotoXY(19, promptRow);
    answer = InputLine(state, platform);
    if (answer.size() == 1) {
      // An item key: the last ">" item with that key that this user may run,
      // as the menu would run it (its level suffix taken off).
      uint8_t key = UpperCase(static_cast<uint8_t>(answer[0]));
      answer.clear();
      for (const MenuItem& item : state.items) {
        if (item.key != key || item.text.Empty() || item.text.At(0) != '>') continue;
        int level = LevelSuffix(item.text);
        if (level != kNoLevel && state.userLevel < level) continue;
        std::string command = item.command.Str();
        if (level != kNoLevel) {
          command.resize(command.size() - 4);
          while (!command.empty() && command.back() == ' ') command.pop_back();
        }
        answer = command;
      }
      state.keyCode = ' ';
    } else if (state.noAltD) {
      // Without Alt-D no typed command may run, not even later.
      answer.clear();
    } else {
      answer.insert(0, 1, '>');
    }
    if (answer.size() > 1) {
      // a timed run keeps the typed command's first 60 characters
      state.scheduledItem = Text<60>::Cut(answer);
      ShowPrompt(state, platform,
                 " " + std::string(ItemShown(state)) + " set for " +
                     ClockText(TimeOfDay(state.scheduledTime), state.twentyFourHourClock));
      platform.clock.Delay(3000);
    }
  }
  screen.HideCursor();
  if (keepPrompt)
    screen.RestoreRectangle(state.windowLeft, state.windowBottom, state.windowRight,
                            state.windowBottom, promptLine);
  screen.SetWindow(left, top, right, bottom);
  screen.GotoXY(x, y);
}

}  // namespace tavik::runtime
