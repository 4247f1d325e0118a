// The key wait with the clock (showing, sleeping, firing, midnight) and Alt-S.
#include "runtime/exec/timed_runs.h"

#include "runtime/core/disk_steps.h"
#include "runtime/core/menu_loader.h"
#include "runtime/core/runtime_fixture.h"
#include "runtime/exec/usage_log.h"

namespace tavik::runtime {
namespace {

class TimedRunTest : public RuntimeFixture {
 protected:
  // Counts the keyboard's waits, to see that the key wait sleeps.
  struct CountingKeyboard : Keyboard {
    explicit CountingKeyboard(Keyboard& inner) : keys(inner) {}
    bool KeyPressed() override { return keys.KeyPressed(); }
    uint8_t ReadKey() override { return keys.ReadKey(); }
    bool WaitForKey(int milliseconds) override {
      ++waits;
      if (memory) written = memory->cellWritten;
      return keys.WaitForKey(milliseconds);
    }
    Keyboard& keys;
    int waits = 0;
    const PcMemory* memory = nullptr;  // where set: its written cells at the last wait
    std::array<uint8_t, kScreenColumns * kScreenRows> written{};
  };

  // Keeps the prompt line as it reads during each delay, when a message is shown.
  struct PromptAtDelays : Clock {
    PromptAtDelays(FakeClock& inner, PcMemory& screen) : clock(inner), memory(screen) {}
    DateTime Now() override { return clock.Now(); }
    void Delay(int milliseconds) override {
      // The row is read before the delay is passed on, so it holds the message as it stands during
      // the pause.
      prompts.push_back(ScreenRow(memory, 25));
      clock.Delay(milliseconds);
    }
    FakeClock& clock;
    PcMemory& memory;
    std::vector<std::string> prompts;
  };

  void Wait() { WaitForKeyWithClock(state, platform); }
};

TEST_F(TimedRunTest, ShowsDateAndClockAndSleepsUntilTheMinuteChanges) {
  pc.keyboard.Wait(10 * 60 * 1000).Type("a");
  CountingKeyboard counting(pc.keyboard);
  counting.memory = &pc.memory;
  Platform sleeping{pc.memory, pc.screen, counting,        pc.clock,  *pc.disk,
                    *pc.disk,  *pc.disk,  *pc.interpreter, pc.process};
  WaitForKeyWithClock(state, sleeping);
  EXPECT_EQ(state.keyCode, 'A') << "upper-cased";
  EXPECT_LE(counting.waits, 11) << "one wait a minute, no polling";
  EXPECT_EQ(state.nowTime, 1354) << "the key came first: the time was last read the minute before";
  EXPECT_EQ(Row(25).substr(54), "MON 3/14/1988    1:54 PM");
  EXPECT_EQ(pc.memory.AttributeAt(25, 55), state.promptAttribute);
  // Written aside (as the screen stands at each wait, before it is drawn): a
  // smaller terminal's window does not follow the date and the clock.
  for (int column : {55, 78})
    EXPECT_EQ(counting.written[24 * kScreenColumns + column - 1], PcMemory::kWrittenAside);
}

TEST_F(TimedRunTest, NarrowWindowsLeaveOutTheDateAndTheClock) {
  struct WidthCase {
    uint8_t right;
    bool date, clock;
  } cases[] = {{41, false, true}, {31, false, false}, {55, true, true}};
  for (const WidthCase& c : cases) {
    // The whole screen is cleared for each case; otherwise a date or clock left by the case before
    // would satisfy the search.
    pc.screen.SetWindow(1, 1, 80, 25);
    pc.screen.ClearWindow();
    state.windowRight = c.right;
    pc.keyboard.Wait(1000).Type("x");
    Wait();
    std::string row = Row(25);
    EXPECT_EQ(row.find("MON") != std::string::npos, c.date) << int{c.right};
    EXPECT_EQ(row.find("PM") != std::string::npos, c.clock) << int{c.right};
  }
}

TEST_F(TimedRunTest, AWaitingKeyComesBeforeADueRun) {
  // At 13:45 this run is due: 1300 has passed and is later than the last run at 1200.
  state.scheduledTime = 1300;
  state.lastRunTime = 1200;
  pc.keyboard.Type("k");
  Wait();
  EXPECT_EQ(state.keyCode, 'K');
  EXPECT_EQ(state.scheduledTime, 1300);
  // Now the key is a second away, so the due run wins. lastRunTime takes the run's own time, 1300,
  // rather than the clock's 1345, and the schedule is emptied.
  pc.keyboard.Wait(1000).Type("k");
  Wait();
  EXPECT_EQ(state.keyCode, kKeyTimedRun);
  EXPECT_EQ(state.lastRunTime, 1300);
  EXPECT_EQ(state.scheduledTime, kNoScheduledTime);
}

TEST_F(TimedRunTest, NothingFiresInHelpMode) {
  state.menuMode = false;
  state.scheduledTime = 1300;
  // The run is overdue from the start and has a whole minute before the key, yet the key is what
  // comes back.
  pc.keyboard.Wait(60 * 1000).Type("k");
  Wait();
  EXPECT_EQ(state.keyCode, 'K');
}

TEST_F(TimedRunTest, AltSAcrossMidnight) {
  pc.clock.AdvanceTo(14, 0);
  // 12:30 is already past at 14:00, so the time typed below means tomorrow: 1230 + 2400 = 3630.
  state.nowTime = state.lastRunTime = 1400;
  state.items[3] = {'W', ">WP.EXE", ">wp.exe"};
  pc.keyboard.Type("1230\rw\r");
  PromptAtDelays clock(pc.clock, pc.memory);
  Platform watched{pc.memory, pc.screen, pc.keyboard,     clock,     *pc.disk,
                   *pc.disk,  *pc.disk,  *pc.interpreter, pc.process};
  SetTimedRun(state, watched);
  EXPECT_EQ(state.scheduledTime, 3630);
  EXPECT_EQ(state.scheduledItem.Str(), ">wp.exe");
  EXPECT_EQ(state.keyCode, ' ');
  EXPECT_EQ(clock.prompts, (std::vector<std::string>{" wp.exe set for 12:30 PM"}));
  EXPECT_EQ(pc.clock.Delays().back(), 3000);

  // Past midnight the run is today's; at 12:30 it fires.
  pc.clock.AdvanceTo(0, 1);
  // The first wait after midnight takes the 2400 off again, 3630 - 2400 = 1230, and sets
  // lastRunTime to -1, because 1400 belonged to the day before.
  pc.keyboard.Wait(1000).Type("x");
  Wait();
  EXPECT_EQ(state.scheduledTime, 1230);
  EXPECT_EQ(state.lastRunTime, -1);
  // Thirteen hours from about 0:01 would bring the key after 13:00, so the run at 12:30 comes
  // first.
  pc.keyboard.Wait(13 * 60 * 60 * 1000).Type("x");
  Wait();
  EXPECT_EQ(state.keyCode, kKeyTimedRun);
  EXPECT_EQ(state.nowTime, 1230);
}

// A day without any timed run leaves lastRunTime at -1 from the midnight
// before; the next midnight must still bring a run set for the next day down.
TEST_F(TimedRunTest, ADayWithoutRunsStillRollsOverAtMidnight) {
  pc.clock.AdvanceTo(14, 0);
  // nowTime still holds 14:00 while the clock will read 0:01; lastRunTime already has its
  // after-midnight value and cannot show that the day changed.
  state.nowTime = 1400;
  state.lastRunTime = -1;
  state.scheduledTime = 3630;
  pc.clock.AdvanceTo(0, 1);
  pc.keyboard.Wait(1000).Type("x");
  Wait();
  EXPECT_EQ(state.scheduledTime, 1230);
  EXPECT_EQ(state.lastRunTime, -1);
  // A second wait on the same day must leave 1230 alone; taking off another 2400 would make it
  // negative.
  pc.keyboard.Wait(60 * 60 * 1000).Type("x");
  Wait();
  EXPECT_EQ(state.scheduledTime, 1230) << "once a night";
}

TEST_F(TimedRunTest, MidnightReadsTheMenuFileForTheNewDaysRuns) {
  pc.WriteFile("MENU.MNU", MenuFile("@0030 early.sh\r\n@0900 later.sh\r\n"));
  state.nowTime = state.lastRunTime = 2350;
  pc.clock.AdvanceTo(23, 50);
  // The key comes at 0:05, after the menu file has been read but before 0:30, so the earlier of
  // the two runs is scheduled and not yet fired.
  pc.keyboard.Wait(15 * 60 * 1000).Type("x");
  Wait();
  EXPECT_EQ(state.scheduledTime, 30);
  EXPECT_EQ(state.scheduledItem.Str(), " early.sh");
}

TEST_F(TimedRunTest, AltSAnswers) {
  // The 20 in parentheses is the user level the item asks for: level 100 may schedule it, level 10
  // may not. The scheduled text drops it, leaving ">Backup".
  state.items[0] = {'B', ">BACKUP (20)", ">Backup (20)"};
  state.items[1] = {'E', "EDIT.HLP", ""};
  struct AltSCase {
    std::string keys;
    bool noAltD;
    int level;
    int time;
    std::string item;
  } cases[] = {
      {"\r", false, 100, kNoScheduledTime, "> "},               // no time: only the time prompt
      {"1500\r\r", false, 100, 1500, "> "},                     // an empty item keeps the item
      {"1500\rbackup.bat\r", false, 100, 1500, ">backup.bat"},  // typed, not upper-cased
      {"1500\re\r", false, 100, 1500, "> "},                    // a key of no '>' item sets nothing
      {"1500\rb\r", false, 100, 1500, ">Backup"},               // run as the menu runs it
      {"1500\rb\r", false, 10, 1500, "> "},                     // not for this user
      {"1500\rrm -rf x\r", true, 100, 1500, "> "},              // NO-ALT-D: only item keys
      {"1500\rb\r", true, 100, 1500, ">Backup"},
  };
  for (const AltSCase& c : cases) {
    state.scheduledTime = kNoScheduledTime;
    // Put back for each case, so an expected "> " shows that the answer left the item untouched.
    state.scheduledItem = "> ";
    state.noAltD = c.noAltD;
    state.userLevel = c.level;
    pc.keyboard.Type(c.keys);
    SetTimedRun(state, platform);
    EXPECT_EQ(state.scheduledTime, c.time) << c.keys;
    EXPECT_EQ(state.scheduledItem.Str(), c.item) << c.keys;
    // An empty queue shows that just the expected prompts were asked: a lone Enter is used up by
    // the time prompt, and no item prompt follows.
    EXPECT_TRUE(pc.keyboard.Empty()) << c.keys;
  }
}

TEST_F(TimedRunTest, AltSAfterATimedRunLineWithoutAnItem) {
  // "@1400" alone schedules a run whose item text is empty.
  pc.WriteFile("MENU.MNU", MenuFile("@1400\r\n"));
  // An earlier last run keeps 1400 eligible when the menu is loaded, and at 13:45 it is still to
  // come.
  state.lastRunTime = 1300;
  ASSERT_TRUE(OpenTextFile(state, platform, "MENU.MNU"));
  // The 24 lines ahead of the items are passed over, so that the loader starts at the "@1400"
  // line.
  for (int line = 0; line < 24; ++line) state.textFile.reader.SkipLine();
  LoadMenuItems(state, platform, state.textFile.reader);
  CloseTextFile(state, platform);
  ASSERT_EQ(state.scheduledTime, 1400);
  ASSERT_EQ(state.scheduledItem.Str(), "");

  // The single Enter keeps the pending time; the call then runs out of keys at the item prompt,
  // which shows no text after the colon because the item is empty.
  EXPECT_TRUE(RunsOutOfKeys([&] {
    pc.keyboard.Type("\r");
    SetTimedRun(state, platform);
  }));
  EXPECT_EQ(Row(25), " Item to execute:");
  DropKeys();
  pc.keyboard.Type("\r\r");
  SetTimedRun(state, platform);
  EXPECT_EQ(state.scheduledItem.Str(), "");
  // A typed command gets the leading '>' put before it.
  pc.keyboard.Type("\rjob\r");
  SetTimedRun(state, platform);
  EXPECT_EQ(state.scheduledItem.Str(), ">job");
}

TEST_F(TimedRunTest, AltSShowsThePendingTimeAndKeepsTheViewersWindow) {
  state.scheduledTime = 3630;
  platform.screen.SetWindow(1, 1, 80, 24);  // the viewer's text area
  // With no key queued the call stops at the time prompt. The pending 3630 is shown without its
  // 2400, and the 17 characters of the label leave the cursor in column 18.
  EXPECT_TRUE(RunsOutOfKeys([&] { SetTimedRun(state, platform); }));
  EXPECT_EQ(Row(25), " Execution time: 12:30 PM");
  EXPECT_EQ(platform.screen.WhereX(), 18) << "the answer is typed on the prompt line";
  EXPECT_EQ(platform.screen.WhereY(), 25);

  platform.screen.SetWindow(1, 1, 80, 24);
  pc.keyboard.Type("\r\r");
  SetTimedRun(state, platform);
  // The prompt on row 25 lies outside the viewer's window, so the call must put the old bottom row
  // back.
  EXPECT_EQ(platform.screen.WindowBottom(), 24);
  EXPECT_EQ(state.scheduledTime, 3630);
}

}  // namespace
}  // namespace tavik::runtime
