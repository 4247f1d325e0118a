// Reading the terminfo entry through ncurses' terminfo library.
#include "platform/linux/terminfo.h"

#include <term.h>

#include <string_view>

// term.h defines short macros for every capability; none is used by name.
#undef columns
#undef lines

namespace tavik {
namespace {

// The parameters of a plain SGR sequence "ESC [ params m"; empty otherwise.
std::string SgrParameters(const char* sequence) {
  if (sequence == nullptr) return {};
  std::string_view text = sequence;
  if (text.size() < 4 || !text.starts_with("\x1b[") || text.back() != 'm') return {};
  text = text.substr(2, text.size() - 3);
  for (char c : text)
    if ((c < '0' || c > '9') && c != ';' && c != ':') return {};
  return std::string(text);
}

// A string capability; empty when absent or cancelled.
std::string StringCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

}  // namespace

TerminalCapabilities CapabilitiesOf(const char* term) {
  TerminalCapabilities capabilities;
  std::string_view name = term ? term : "";
  capabilities.name = name;
  if (name.empty() || name == "dumb") {
    capabilities.canMoveCursor = false;
    return capabilities;
  }
  int error = 0;
  // An unreadable or missing entry leaves today's codes.
  if (setupterm(std::string(name).c_str(), -1, &error) != 0) return capabilities;  // OK is 0
  capabilities.entryFound = true;
  TERMINAL* entry = cur_term;
  capabilities.canMoveCursor = !StringCapability("cup").empty();
  capabilities.erasesInBackground = tigetflag("bce") > 0;
  capabilities.scrollsRegions = !StringCapability("csr").empty();
  int colours = tigetnum("colors");
  std::string setForeground = StringCapability("setaf");
  std::string setBackground = StringCapability("setab");
  if (setForeground.empty() || setBackground.empty()) colours = 0;
  capabilities.colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
  for (int colour = 0; colour < capabilities.colours; ++colour) {
    auto i = static_cast<std::size_t>(colour);
    capabilities.foreground[i] = SgrParameters(tiparm(setForeground.c_str(), colour));
    capabilities.background[i] = SgrParameters(tiparm(setBackground.c_str(), colour));
  }
  capabilities.enterAlternateScreen = StringCapability("smcup");
  capabilities.leaveAlternateScreen = StringCapability("rmcup");
  if (capabilities.enterAlternateScreen.empty() || capabilities.leaveAlternateScreen.empty()) {
    capabilities.enterAlternateScreen.clear();
    capabilities.leaveAlternateScreen.clear();
  }
  del_curterm(entry);
  return capabilities;
}

}  // namespace tavik
