// The usage log and the date and clock texts.
#include "runtime/exec/usage_log.h"

#include <array>

#include "platform/dos_error.h"

namespace tavik::runtime {

namespace {

// Builds the clock and date texts and appends them with an entry as one line to TAVIK.LOG.
// LogUsage takes the date from the clock service but the time from state.nowTime, so that field
// must be current before the call. RightAligned fills a short text with blanks on the left and
// never cuts a long one, so a 13-character date makes its line one character longer.
std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

std::string ClockText(int time, bool twentyFourHourClock) {
  int hours = time / 100;
  int minutes = time % 100;
  std::string suffix = "AM";
  if (!twentyFourHourClock) {
    // 1259 stays "12:59 PM" and 1300 becomes " 1:00 PM"; the hour after midnight is left as 0,
    // giving " 0:00 AM".
    if (time > 1159) suffix = "PM";
    if (time > 1259) hours -= 12;
  }
  std::string hourText = DecimalText(hours);
  if (hourText.size() == 1) hourText.insert(0, 1, ' ');
  if (twentyFourHourClock) {
    suffix = "HRS";
  } else {
    hourText += ':';
  }
  std::string minuteText = DecimalText(minutes);
  if (minuteText.size() == 1) minuteText.insert(0, 1, '0');
  return (hourText + minuteText + ' ' + suffix).substr(0, 8);
}

std::string DateText(Clock& clock) {
  static constexpr std::array<const char*, 7> kDayNames = {"SUN", "MON", "TUE", "WED",
                                                           "THU", "FRI", "SAT"};
  DateTime now = clock.Now();
  std::string text = kDayNames[static_cast<std::size_t>(now.dayOfWeek % 7)];
  text += ' ' + DecimalText(now.month) + '/' + DecimalText(now.day) + '/' + DecimalText(now.year);
  return text.substr(0, 15);
}

void LogUsage(RuntimeState& state, Platform& platform, std::string_view entry) {
  std::string cut(entry.substr(0, 36));
  // A short entry is filled with blanks, so the text after it starts at the same distance.
  cut.resize(36, ' ');
  std::string line = RightAligned(DateText(platform.clock), 12) +
                     RightAligned(ClockText(state.nowTime, state.twentyFourHourClock), 8) + "   " +
                     cut + "   \r\n";
  FileHandle handle = -1;
  if (platform.files.Open("TAVIK.LOG", OpenMode::kWrite, handle) == dos::kOk) {
    int64_t position = 0;
    // An opened file starts at position 0; without this seek the new line would overwrite the
    // oldest one.
    int error = platform.files.Seek(handle, 0, SeekFrom::kEnd, position);
    if (error != dos::kOk) platform.process.RuntimeError(error, "LogUsage");
  } else {
    int error = platform.files.Create("TAVIK.LOG", handle);
    if (error != dos::kOk) platform.process.RuntimeError(error, "LogUsage");
  }
  int error = platform.files.Write(handle, line);
  if (error != dos::kOk) platform.process.RuntimeError(error, "LogUsage");
  error = platform.files.Close(handle);
  if (error != dos::kOk) platform.process.RuntimeError(error, "LogUsage");
}

}  // namespace tavik::runtime
