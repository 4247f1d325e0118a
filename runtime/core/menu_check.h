// Checks menu files for their author, as the runtime reads them: the lines the
// loader ignores or cuts, a screen of the wrong length, items whose files,
// sub-menus or commands are missing, passwords, levels and timed runs that
// can never work, settings out of range, and, as notes, item keys that an
// extended key also chooses. Every line goes through the loader's own code;
// nothing is run, written or shown. Knows nothing of terminals.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tavik::runtime {

struct RuntimeState;

// Which program reads a menu file: tavik M (MENU.MNU and the menus it
// reaches) or tavik H (HELP.MNU and its menus).
enum class MenuMode { kMenu, kHelp };

struct Finding {
  std::string file;   // the DOS name the file was opened by
  int line = 0;       // from 1
  bool note = false;  // a note alone does not fail the check
  std::string message;
};

// A line as the programs read it: cut to 79 characters, and whether it was longer.
struct MenuTextLine {
  std::string text;
  bool cut = false;
};

class MenuChecker {
 public:
  explicit MenuChecker(Platform& platform);
  ~MenuChecker();

  // Checks the file of this DOS name in the current directory, and every
  // menu file its items reach (each once). A file named MENU.MNU or HELP.MNU
  // is checked as the top menu of its mode. False when the file cannot be
  // read; a menu it reaches that cannot be read is a finding of the item.
  bool CheckFile(std::string_view name, MenuMode mode);
  // Checks lines held in memory (the editor's text) as the menu file `name`;
  // the files its items name are looked for on the disk, but the menus they
  // reach are not checked.
  void CheckText(std::string_view name, const std::vector<MenuTextLine>& lines, MenuMode mode);

  const std::vector<Finding>& Findings() const { return findings_; }
  // True when a finding other than a note was made.
  bool Failed() const;

 private:
  struct Pending {
    std::string name;
    MenuMode mode;
  };

  bool ReadFile(std::string_view name, std::vector<MenuTextLine>& lines);
  void Check(std::string_view name, const std::vector<MenuTextLine>& lines, MenuMode mode,
             bool followMenus);

  Platform& platform_;
  std::vector<Finding> findings_;
  std::set<std::string> checked_;
  std::vector<Pending> pending_;
  // The settings go on from one file to the next, as in the runtime; one
  // record for each mode.
  std::unique_ptr<RuntimeState> states_[2];
  // The levels the passwords of each mode's top menu give, once it was
  // checked: none when it has no password (everything is offered).
  std::optional<std::vector<int>> topLevels_[2];
};

// The line of a finding as compilers and editors write it:
// "FILE:LINE: message", or "FILE:LINE: note: message".
std::string FindingLine(std::string_view file, const Finding& finding);

}  // namespace tavik::runtime
