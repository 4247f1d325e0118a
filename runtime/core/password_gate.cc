// The password gate.
#include "runtime/core/password_gate.h"

#include <string>

#include "runtime/core/menu_loader.h"
#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_text.h"
#include "runtime/exec/input_line.h"

namespace tavik::runtime {

bool AskPassword(RuntimeState& state, Platform& platform) {
  ShowPrompt(state, platform, " Password: ");
  state.echoInput = false;
  state.typedPassword = InputLine(state, platform);
  state.echoInput = true;
  state.passwordKey = UpperCaseText(state.typedPassword);
  bool atTop = state.currentMenu == state.topMenu;
  bool matched = false;
  for (const MenuItem& item : state.items) {
    std::string_view text = item.text.View();
    if (text.empty() || text[0] != '#') continue;
    // Each line carries its own level: one without a suffix gives 0, so it can
    // never inherit the level of a line read before it. A sub-menu's password
    // opens the sub-menu only and leaves the level as it is.
    int level = atTop ? 0 : state.userLevel;
    std::string password;
    int suffix = LevelSuffix(text);
    if (text.size() > 4 && text[text.size() - 4] == '(' && text.back() == ')') {
      password = std::string(text.substr(1, text.size() - 5));
      if (atTop) level = suffix;
    } else {
      password = std::string(text.substr(1));
    }
    while (!password.empty() && password.back() == ' ') password.pop_back();
    if (password == state.passwordKey.View()) {
      state.userLevel = level;
      matched = true;
    }
  }
  ShowMenuStatus(state, platform);
  return matched;
}

}  // namespace tavik::runtime
