// Thin wiring for `taviked`: the real platform in, the command line's first
// word, the exit code out. A lost terminal or a fatal error keeps the text in
// a ".SAV" copy.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/core/editor_start.h"
#include "editor/core/editor_state.h"
#include "editor/core/text_buffer.h"
#include "platform/linux/linux_disk.h"
#include "platform/linux/linux_platform.h"

namespace {

namespace fs = std::filesystem;

// Where E1.HLP and E2.HLP are found when the current directory has none: the
// TAVIK_HELP_DIR setting, the installed data directory, or, run from the
// build tree, the demo folder of the checkout.
std::string HelpDirectory(tavik::LinuxDisk& disk) {
  if (const char* setting = std::getenv("TAVIK_HELP_DIR"); setting && *setting)
    return disk.DosNameOf(setting);
  std::error_code ignored;
  std::string installed = TAVIK_DATA_DIR;
#ifdef TAVIK_SOURCE_DEMO_DIR
  if (!fs::exists(fs::path(installed) / "E1.HLP", ignored) &&
      fs::exists(fs::path(TAVIK_SOURCE_DEMO_DIR) / "E1.HLP", ignored))
    return disk.DosNameOf(TAVIK_SOURCE_DEMO_DIR);
#endif
  return disk.DosNameOf(installed);
}

}  // namespace

int main(int argc, char** argv) {
  tavik::LinuxPlatform linuxPlatform;
  if (!linuxPlatform.Start()) return 1;
  tavik::Platform& platform = linuxPlatform.Services();

  auto state = std::make_unique<tavik::editor::EditorState>();
  state->helpDirectory = HelpDirectory(linuxPlatform.Disk());
  tavik::editor::EditorState& editor = *state;
  tavik::editor::KeepTextOnFatalError(editor, platform);
  linuxPlatform.TerminalFrontEnd().SetHangupHandler([&editor, &platform](int signal) {
    tavik::editor::SaveRescueCopy(editor, platform);
    platform.process.Exit(128 + signal);
  });

  tavik::editor::StartEditor(editor, platform, argc > 1 ? argv[1] : "");
  int code = tavik::editor::RunEditor(editor, platform);
  platform.process.Exit(code);
}
