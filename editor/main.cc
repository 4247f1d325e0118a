// Thin wiring for `taviked`: the real platform in, the command line's first
// word, the exit code out. A lost terminal, a signal, a fatal error or a
// crash keeps the text in a ".SAV" copy.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/core/editor_start.h"
#include "editor/core/editor_state.h"
#include "editor/core/program_usage.h"
#include "editor/core/text_buffer.h"
#include "platform/linux/crash_rescue.h"
#include "platform/linux/install_paths.h"
#include "platform/linux/linux_disk.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/linux_process.h"
#include "platform/program_options.h"

namespace {

// Where E1.HLP and E2.HLP are found when the current directory has none:
// share/tavik beside the program's own bin/ folder, so that an install works
// from wherever it was put; for a program that is not installed (a build
// tree), the TAVIK_HELP_DIR setting.
std::string HelpDirectory(tavik::LinuxDisk& disk) {
  std::string installed = tavik::InstalledDataDirectory();
  std::error_code ignored;
  if (!installed.empty() && std::filesystem::is_directory(installed, ignored))
    return disk.DosNameOf(installed);
  if (const char* setting = std::getenv("TAVIK_HELP_DIR"); setting && *setting)
    return disk.DosNameOf(setting);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // --help, --version and unknown options are answered before the terminal is touched.
  tavik::CommandLine line = tavik::ReadCommandLine(argc, argv, tavik::editor::kTavikedProgram);
  if (line.endsNow) return tavik::WriteAnswer(line);
  tavik::RunUntilEnd([&line] {
    tavik::LinuxPlatform linuxPlatform;
    if (!linuxPlatform.Start()) return 1;
    tavik::Platform& platform = linuxPlatform.Services();

    auto state = std::make_unique<tavik::editor::EditorState>();
    state->helpDirectory = HelpDirectory(linuxPlatform.Disk());
    tavik::editor::EditorState& editor = *state;
    linuxPlatform.TerminalFrontEnd().SetHangupHandler([&editor, &platform](int signal) {
      tavik::editor::SaveRescueCopy(editor, platform);
      platform.process.Exit(128 + signal);
    });
    // After a crash the text is kept by a copy of the process, which must
    // not draw on the terminal given back to the user.
    tavik::LinuxDisk& disk = linuxPlatform.Disk();
    tavik::SetCrashRescue([&editor, &platform, &disk] {
      disk.SetLongWorkStep({});
      tavik::editor::SaveRescueCopy(editor, platform);
    });
    // No rescue once the program ends: the text it would keep is going.
    platform.process.AddExitStepFirst([] { tavik::SetCrashRescue({}); });

    tavik::editor::KeepTextOnFatalError(editor, platform);

    // The name is typed on a Linux command line, in the locale's characters.
    tavik::editor::StartEditor(editor, platform, linuxPlatform.Disk().PcNameOf(line.firstWord));
    int code = tavik::editor::RunEditor(editor, platform);
    platform.process.Exit(code);
  });
}
