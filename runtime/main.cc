// Thin wiring for `tavik`: the real platform and machine in, the command
// line's first word, the exit code out. In help mode the machine keeps the
// process by hosting the user's shell until it ends. `tavik --check` reads
// menu files without a terminal.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/copy_socket.h"
#include "platform/linux/install_paths.h"
#include "platform/linux/linux_machine.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/linux_process.h"
#include "platform/linux/locale_text.h"
#include "platform/linux/shell_host.h"
#include "platform/program_options.h"
#include "platform/text.h"
#include "runtime/core/menu_check.h"
#include "runtime/core/program_usage.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup.h"
#include "runtime/resident/host_events.h"
#include "runtime/resident/resident_manager.h"

namespace {

// tavik --check [FILE...]: each file (by default MENU.MNU and HELP.MNU of the
// current directory) and the menus it reaches, read as the runtime reads
// them; one line for each finding on standard output. 0 without findings
// (notes alone included), 1 with findings, 2 when a file cannot be read.
int CheckMenuFiles(const std::vector<std::string>& files) {
  namespace fs = std::filesystem;
  tavik::LinuxPlatform real;
  tavik::LinuxDisk& disk = real.Disk();
  tavik::Platform& platform = real.Services();
  tavik::LocaleText locale = tavik::LocaleText::OfEnvironment();
  tavik::runtime::MenuChecker checker(platform);
  std::error_code ignored;
  const fs::path here = fs::current_path(ignored);

  std::vector<fs::path> named(files.begin(), files.end());
  if (named.empty()) {
    for (const char* top : {"MENU.MNU", "HELP.MNU"}) {
      disk.SetCurrentFromLinuxPath(here.string());
      tavik::FileHandle handle = -1;
      if (platform.files.Open(top, tavik::OpenMode::kRead, handle) != 0) continue;
      platform.files.Close(handle);
      named.emplace_back(fs::path(disk.LinuxPathOf(top)).filename());
    }
    if (named.empty()) {
      std::fprintf(stderr,
                   "tavik: no MENU.MNU or HELP.MNU here to check (tavik --check FILE checks "
                   "another)\n");
      return 2;
    }
  }
  int code = 0;
  std::size_t told = 0;
  for (const fs::path& file : named) {
    fs::path directory = fs::absolute(file, ignored).parent_path();
    std::string name = disk.PcNameOf(file.filename().string());
    bool readable = disk.SetCurrentFromLinuxPath(directory.string());
    std::string upper = tavik::UpperCaseText(name, 80);
    auto mode =
        upper == "HELP.MNU" ? tavik::runtime::MenuMode::kHelp : tavik::runtime::MenuMode::kMenu;
    if (!readable || !checker.CheckFile(name, mode)) {
      std::fprintf(stderr, "tavik: %s cannot be read\n", file.string().c_str());
      code = 2;
      continue;
    }
    // The findings name the files as DOS does; they are shown as paths from
    // the directory of the file as it was named.
    for (; told < checker.Findings().size(); ++told) {
      const tavik::runtime::Finding& finding = checker.Findings()[told];
      fs::path linux = disk.LinuxPathOf(finding.file);
      fs::path inside = linux.lexically_relative(directory);
      std::string shown = inside.empty() || *inside.begin() == ".."
                              ? linux.string()
                              : (file.parent_path() / inside).string();
      // The path is in the locale's characters already; the message is code page 437.
      std::string line = shown + locale.FromCp437(tavik::runtime::FindingLine("", finding)) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  }
  std::fflush(stdout);
  if (code == 0 && checker.Failed()) code = 1;
  return code;
}

// Told after "MENU.MNU not present": where the program looked, and the
// ways to a first menu (the installed examples, the editor, the format's
// manual page).
std::string MissingMenuAdvice(uint8_t letter) {
  namespace fs = std::filesystem;
  std::string menu = letter == 'H' ? "HELP.MNU" : "MENU.MNU";
  std::error_code ignored;
  std::string advice = "tavik: looked for " + menu + " in " + fs::current_path(ignored).string() +
                       ", the current directory.";
  fs::path examples =
      fs::path(tavik::InstalledDataDirectory()).parent_path() / "doc" / "tavik" / "examples";
  if (fs::is_directory(examples, ignored)) {
    advice += "\nExamples to start from are in " + examples.string() +
              ":\ncopy them to a directory of your own and run tavik " + static_cast<char>(letter) +
              " there.";
  }
  advice += "\nTo write a menu of your own: taviked " + menu + " (its format: man tavik-menu).";
  return advice;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--check")
    return CheckMenuFiles(std::vector<std::string>(argv + 2, argv + argc));
  // --help, --version and unknown options are answered before the terminal is touched.
  tavik::CommandLine line = tavik::ReadCommandLine(argc, argv, tavik::runtime::kTavikProgram);
  if (line.endsNow) return tavik::WriteAnswer(line);
  // A wrong mode letter is told before the terminal is looked at.
  uint8_t letter = tavik::runtime::ModeLetter(line.firstWord);
  if (letter == 0) {
    std::string syntax = tavik::runtime::SyntaxText();
    syntax.erase(std::remove(syntax.begin(), syntax.end(), '\r'), syntax.end());
    std::fprintf(stderr, "%s\nTry 'tavik --help' for more information.\n", syntax.c_str());
    return 1;
  }
  tavik::RunUntilEnd([&line, letter] {
    tavik::LinuxPlatform real;
    if (!real.Start()) return 1;
    tavik::Platform& platform = real.Services();
    tavik::LinuxMachine machine(platform.memory);
    tavik::runtime::ResidentManager resident;
    tavik::runtime::RuntimeState state(platform);
    state.resident = &resident;
    state.machine = &machine;
    state.missingMenuAdvice = MissingMenuAdvice(letter);

    namespace resident_side = tavik::runtime;
    tavik::HostLink link;
    link.requestPending = [&resident] { return resident_side::RequestPending(resident); };
    link.tick = [&machine] { resident_side::TimerTick(machine); };
    link.offerKeyWait = [&] { resident_side::OfferKeyWait(resident, machine); };
    link.setScreenBusy = [&resident](bool busy) { resident_side::SetVideoBusy(resident, busy); };
    link.resident = [&resident] { return resident.initialised; };
    tavik::ShellHost host(machine, real.TerminalFrontEnd(), platform.memory, link);
    machine.SetKeepProcess([&](uint16_t, uint8_t) {
      tavik::HostOptions options = tavik::ShellHost::OptionsFromEnvironment();
      // A taken socket directory is said in the shell's terminal, the first thing it shows.
      options.copySocket = tavik::NewCopySocketPath(options.notice);
      int status = host.Run(real.TerminalFrontEnd(), options);
      // A fault that ended a pop-up is told again once the terminal is back.
      if (!state.popupFault.empty()) platform.process.ExitWithLine(status, state.popupFault);
      platform.process.Exit(status);
    });
    tavik::runtime::StartTavik(state, platform, line.firstWord);
    return 0;
  });
}
