// The printer on Linux: each document is handed to the print command on its
// standard input, or else appended to the printer file.
#pragma once

#include <string>
#include <string_view>

#include "platform/printer.h"

namespace tavik {

struct PrinterSettings {
  std::string command;  // run by /bin/sh; empty: documents go to the file
  std::string file;     // a Linux path
};

class LinuxPrinter : public Printer {
 public:
  explicit LinuxPrinter(PrinterSettings settings) : settings_(std::move(settings)) {}

  // TAVIK_PRINTER (set but empty: the file), else "lp" when it is on the PATH;
  // TAVIK_PRINTER_FILE, else LPT1.TXT in the home directory.
  static PrinterSettings SettingsFromEnvironment();

  // A document the command cannot take (it does not start, or ends with a
  // failure) goes to the file, so that nothing printed is lost. What the
  // command says is not shown: the screen belongs to the program.
  void Print(std::string_view document) override;

  const PrinterSettings& Settings() const { return settings_; }

 private:
  bool PrintThroughCommand(std::string_view document);
  void AppendToFile(std::string_view document);

  PrinterSettings settings_;
};

}  // namespace tavik
