// The clock and date texts and the fixed columns of a log line.
#include "runtime/exec/usage_log.h"

#include "platform/dos_error.h"
#include "runtime/core/runtime_fixture.h"

namespace tavik::runtime {
namespace {

class UsageLogTest : public RuntimeFixture {};

TEST_F(UsageLogTest, ClockTexts) {
  struct ClockCase {
    int time;
    bool twentyFour;
    std::string text;
  } cases[] = {{0, false, " 0:00 AM"},    {905, false, " 9:05 AM"},  {1159, false, "11:59 AM"},
               {1200, false, "12:00 PM"}, {1259, false, "12:59 PM"}, {1300, false, " 1:00 PM"},
               {2359, false, "11:59 PM"}, {2400, false, "12:00 PM"}, {905, true, " 905 HRS"},
               {1345, true, "1345 HRS"}};
  for (const ClockCase& c : cases) EXPECT_EQ(ClockText(c.time, c.twentyFour), c.text) << c.time;
}

TEST(DateTextTest, DayNameAndNumbersWithoutLeadingZeros) {
  FakeClock monday;  // Monday 14 March 1988
  EXPECT_EQ(DateText(monday), "MON 3/14/1988");
  DateTime friday{1988, 3, 4, 5, 9, 5, 0, 0};
  FakeClock clock(friday);
  EXPECT_EQ(DateText(clock), "FRI 3/4/1988");
}

TEST_F(UsageLogTest, LinesHaveFixedColumnsAndAreAppended) {
  state.nowTime = 1345;
  LogUsage(state, platform, "EXIT");
  EXPECT_EQ(pc.ReadFile("TAVIK.LOG"),
            "MON 3/14/1988 1:45 PM   EXIT" + std::string(32, ' ') + "   \r\n");

  state.nowTime = 905;
  LogUsage(state, platform, std::string(36, 'a') + "TAIL");
  std::string log = pc.ReadFile("TAVIK.LOG");
  EXPECT_EQ(log.substr(65), "MON 3/14/1988 9:05 AM   " + std::string(36, 'a') + "   \r\n")
      << "the date field is 12 wide and the entry cut to 36";

  // A date of 12 characters fills its field; the clock's own blank parts them.
  pc.clock.Advance(((17 * 24 + 19) * 60 + 20) * 60 * 1000LL);  // Friday 1 April 1988, 9:05
  ASSERT_EQ(DateText(pc.clock), "FRI 4/1/1988");
  ASSERT_EQ(pc.disk->Delete("TAVIK.LOG"), 0);
  LogUsage(state, platform, "EXIT");
  EXPECT_EQ(pc.ReadFile("TAVIK.LOG"),
            "FRI 4/1/1988 9:05 AM   EXIT" + std::string(32, ' ') + "   \r\n");
}

TEST_F(UsageLogTest, ALogThatCannotBeWrittenEndsTheProgram) {
  pc.MakeDirectory("TAVIK.LOG");  // a directory where the file should be
  int code = ExitCodeOf([&] { LogUsage(state, platform, "EXIT"); });
  EXPECT_EQ(code, dos::kAccessDenied);  // DOS denies making a file over a directory
}

}  // namespace
}  // namespace tavik::runtime
