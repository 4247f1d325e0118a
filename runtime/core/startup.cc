// Start-up, the banner and the refusals.
#include "runtime/core/startup.h"

#include <string>

#include "runtime/core/disk_steps.h"
#include "runtime/core/menu_loader.h"
#include "runtime/core/menu_loop.h"
#include "runtime/core/prompt_line.h"
#include "runtime/core/runtime_text.h"
#include "runtime/resident/copy_chain.h"
#include "runtime/resident/popup.h"
#include "runtime/resident/resident_manager.h"

namespace tavik::runtime {

namespace {

// The version text: trademark mark, version number and maker's notice. Its
// tail lies where the first notice is written over it.
constexpr std::string_view kVersionText = "(TM) Version 1.0  made by the Tavik authors    ";
constexpr std::string_view kFirstNotice = "Copyright (c) the Tavik authors";
constexpr std::string_view kSecondNotice =
    "Free software: use, copy and change it as you like; no warranty.";
constexpr std::string_view kLicenceNotice =
    "The LICENSE file that comes with it says so in full; ALT-F1 shows this again.";
// Bytes of the pop-up routine's own stack.
constexpr uint16_t kPopupStackBytes = 0x2000;

constexpr uint32_t Checksum(std::string_view text) {
  uint32_t sum = 0;
  for (char c : text) sum = sum * 31 + static_cast<uint8_t>(c);
  return sum;
}
// The banner stops the program when its text has been altered in the program file.
constexpr uint32_t kBannerChecksum = 0x9D9F1593u;
static_assert(Checksum(kVersionText) == kBannerChecksum,
              "the banner text and its checksum go together");

bool BannerIntact() {
  // Read through a volatile pointer so that the bytes of the program file are
  // what is summed, not a value the compiler worked out.
  const volatile char* bytes = kVersionText.data();
  uint32_t sum = 0;
  for (std::size_t i = 0; i < kVersionText.size(); ++i)
    sum = sum * 31 + static_cast<uint8_t>(bytes[i]);
  return sum == kBannerChecksum;
}

void ShowBanner(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  if (!BannerIntact()) FatalMessage(platform, "The program file has been altered");
  screen.ClearWindow();
  std::string title = kProductName;
  title.resize(9, ' ');
  title += kVersionText;
  if (title.size() < 73) title.insert(0, 73 - title.size(), ' ');
  screen.Write(title);
  screen.GotoXY(44, 1);
  screen.WriteLine(kFirstNotice);
  if (state.menuMode) {
    state.topMenu = "MENU.MNU";
    screen.Write(kSecondNotice);
    screen.Write("\n");
    screen.WriteLine();
    std::string hint = "Press ALT-F1 for information";
    hint.insert(0, 53 - hint.size(), ' ');
    screen.WriteLine(hint);
  }
}

// A fatal error inside a pop-up ends the pop-up, not the program it popped
// up over: the report stands on the prompt line until a key, the screen comes
// back, and the copy's own exit step then unloads it and resumes that
// program. The report is kept to be written again when the program ends.
void ShowFaultInPopup(RuntimeState& state, Platform& platform) {
  if (!platform.process.EndingWithError() || !PopupRunning(*state.resident)) return;
  state.popupFault = platform.process.ErrorReport();
  ShowPrompt(state, platform, state.popupFault);
  platform.keyboard.ReadKey();
  platform.screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  platform.screen.RestoreRectangle(1, 1, 80, 25, state.screenSave, state.screenSaveWide);
  platform.screen.RestoreCursor(state.savedCursor);
}

// The installation sequence of help mode: refuse over SideKick or a copy
// already resident, join the chain of copies, bind PopUpHelp to the hotkey,
// tell the user the key and stay resident. Returns only when staying
// resident was refused.
void InstallHelpSystem(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  state.residentName = "HELP";
  state.topMenu = "HELP.MNU";
  if (state.resident == nullptr || state.machine == nullptr)
    FatalMessage(platform, std::string("  Can't install ") + kProductName);
  ResidentManager& manager = *state.resident;
  Machine& machine = *state.machine;
  if (manager.sideKickPresent)
    FatalMessage(platform, std::string("Load ") + kProductName + " before SideKick");
  if (IsLoaded(machine, state.residentName.Str()))
    FatalMessage(platform, std::string(kProductName) + " can't be loaded again");
  RegisterCopy(manager, machine, PlaceName(machine, state.residentName.Str()), kNil);
  // No pop-up can start before the copy is resident: the machine raises no
  // interrupt until it keeps the process.
  FarAddress routine =
      machine.PlaceHandler([&state, &platform](Registers&) { PopUpHelp(state, platform); });
  FarAddress stack = machine.ReserveData(kPopupStackBytes).Plus(kPopupStackBytes - 2);
  if (!InstallPopup(manager, state.hotkeyCode, routine, stack, true))
    FatalMessage(platform, std::string("  Can't install ") + kProductName);
  platform.process.AddExitStepFirst([&state, &platform] { ShowFaultInPopup(state, platform); });
  screen.Write(kSecondNotice);
  screen.Write("\n");
  screen.WriteLine();
  screen.WriteLine(kLicenceNotice);
  screen.WriteLine();
  EnablePopups(manager);
  // The screen layer of this platform takes no Ctrl-Break vector over, so
  // there is none to give back here.
  screen.HighVideo();
  screen.Write(std::string("To use ") + kProductName + ", press " + state.hotkeyName.Str());
  screen.NormalVideo();
  // A Linux shell begins its prompt where the cursor stands, not on a line of its own.
  screen.WriteLine();
  GoResident(manager, machine, static_cast<uint16_t>(ResidentParagraphs(machine) + 125), 0);
}

}  // namespace

std::string SyntaxText() {
  std::string name = kProductName;
  return "SYNTAX:  \"" + name + " H\" = Help system\r\n         \"" + name + " M\" = Menu system";
}

void FatalMessage(Platform& platform, std::string_view text, const std::string& advice) {
  TextScreen& screen = platform.screen;
  screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  screen.ClearWindow();
  screen.WriteLine(text.substr(0, kMaxLineLength));
  if (!advice.empty()) platform.process.ExitWithLine(1, advice);
  platform.process.Exit(1);
}

uint8_t ModeLetter(std::string_view firstWord) {
  uint8_t letter = firstWord.empty() ? 0 : UpperCase(static_cast<uint8_t>(firstWord[0]));
  return letter == 'H' || letter == 'M' ? letter : 0;
}

void InitMenuSystem(RuntimeState& state, Platform& platform) {
  platform.screen.NormalVideo();
  state.noAltX = state.noAltD = state.userLog = false;
  state.userLevel = kNoLevel;
  state.typedPassword.Clear();
  state.searchWord.Clear();
  DateTime now = platform.clock.Now();
  state.nowTime = state.lastRunTime = now.hour * 100 + now.minute;
  state.scheduledItem = "> ";
  state.scheduledTime = kNoScheduledTime;
  state.twentyFourHourClock = false;
  state.enteredSubMenu = state.viewerActive = state.hasContextKeywords = false;
  state.homeDirectory = platform.directories.CurrentDirectoryText();
  state.foreground = 3;
  state.background = 8;
  for (MenuName& name : state.menuStack) name.Clear();
  state.menuDepth = 0;

  if (!OpenTextFile(state, platform, state.currentMenu))
    FatalMessage(platform, state.currentMenu.Str() + " not present", state.missingMenuAdvice);
  for (int line = 0; line < 24 && !state.textFile.reader.AtEnd(); ++line)
    state.textFile.reader.SkipLine();
  LoadMenuItems(state, platform, state.textFile.reader);
  CloseTextFile(state, platform);
  int mode = platform.screen.VideoMode();
  if (mode == 0 || mode == 2 || mode == 5 || mode == 7) {
    state.background = 0;
    state.foreground = 7;
  }
}

void PopUpHelp(RuntimeState& state, Platform& platform) {
  TextScreen& screen = platform.screen;
  screen.DetectAgain();
  int mode = screen.VideoMode();
  bool textMode = (mode >= 0 && mode <= 3) || mode == 7;
  if (textMode && screen.Columns() == kScreenColumns) RunMenus(state, platform);
}

void StartTavik(RuntimeState& state, Platform& platform, std::string_view firstWord) {
  platform.screen.Start();
  if (state.resident != nullptr && state.machine != nullptr)
    InitResidentManager(*state.resident, *state.machine, platform.process);
  state.menuMode = false;
  uint8_t letter = ModeLetter(firstWord);
  if (letter == 0) FatalMessage(platform, SyntaxText());
  state.menuMode = letter == 'M';
  state.currentMenu = state.menuMode ? "MENU.MNU" : "HELP.MNU";
  state.topMenu = state.currentMenu;
  state.residentName = state.menuMode ? "MENU" : "HELP";
  InitMenuSystem(state, platform);
  ShowBanner(state, platform);
  if (!state.menuMode) {
    InstallHelpSystem(state, platform);
    platform.process.Exit(0);
  }
  platform.clock.Delay(3000);
  RunMenus(state, platform);
  platform.screen.SetWindow(1, 1, kScreenColumns, kScreenRows);
  platform.screen.ClearWindow();
  platform.process.Exit(0);
}

}  // namespace tavik::runtime
