// The password gate.
#include "runtime/core/password_gate.h"

#include <algorithm>
#include <string>

#include "runtime/core/menu_loader.h"
#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_text.h"
#include "runtime/exec/input_line.h"

namespace tavik::runtime {

namespace {

// The answer is cut as the Part's 12 characters, or to the longest password
// of the file when that is longer: a longer password can then be typed.
constexpr std::size_t kShortestCut = 12;

bool IsPasswordLine(std::string_view text) { return !text.empty() && text[0] == '#'; }

// The password of a password line: without the "#", the level suffix and
// the blanks at its end.
std::string PasswordOf(std::string_view text) {
  std::string password(WithoutLevel(text).substr(1));
  while (!password.empty() && password.back() == ' ') password.pop_back();
  return password;
}

std::size_t AnswerCut(const RuntimeState& state) {
  std::size_t cut = kShortestCut;
  for (const MenuItem& item : state.items)
    if (IsPasswordLine(item.text.View())) cut = std::max(cut, PasswordOf(item.text.View()).size());
  return std::min(cut, kMaxLineLength);
}

}  // namespace

bool AskPassword(RuntimeState& state, Platform& platform) {
  ShowPrompt(state, platform, " Password: ");
  state.echoInput = false;
  state.typedPassword = Text<79>::Cut(InputLine(state, platform).substr(0, AnswerCut(state)));
  state.echoInput = true;
  state.passwordKey = Text<79>::Cut(UpperCaseText(state.typedPassword));
  bool atTop = state.currentMenu == state.topMenu;
  bool matched = false;
  for (const MenuItem& item : state.items) {
    std::string_view text = item.text.View();
    if (!IsPasswordLine(text)) continue;
    // Each line carries its own level: one without a suffix gives 0, so it can
    // never inherit the level of a line read before it. A sub-menu's password
    // opens the sub-menu only and leaves the level as it is.
    int level = atTop ? 0 : state.userLevel;
    if (atTop && LevelSuffix(text) != kNoLevel) level = LevelSuffix(text);
    if (PasswordOf(text) == state.passwordKey.View()) {
      state.userLevel = level;
      matched = true;
    }
  }
  ShowMenuStatus(state, platform);
  return matched;
}

}  // namespace tavik::runtime
