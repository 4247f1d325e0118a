// The frame script: screen changes as the programs make them, each followed
// by a frame checked against the screen oracle.
#include "platform/testing/frame_script.h"

#include <algorithm>
#include <array>

namespace tavik {
namespace {

// Attributes the programs use most (the demo's black on grey and its
// reverse, the editor's, yellow on blue, bright backgrounds, black on black)
// and now and then any other.
constexpr std::array<uint8_t, 12> kCommonAttributes = {0x07, 0x70, 0x1E, 0x0F, 0x4F, 0x17,
                                                       0x30, 0x8F, 0xF0, 0x00, 0x08, 0x78};

}  // namespace

std::vector<OutputProfile> OutputProfiles() {
  auto profile = [](std::string name, ColourDepth colours) {
    OutputProfile p;
    p.name = std::move(name);
    p.render.colours = colours;
    p.terminal.colours = colours;
    return p;
  };
  std::vector<OutputProfile> profiles = {
      profile("xterm-256color", ColourDepth::kSixteen),
      profile("xterm", ColourDepth::kEight),
      profile("linux", ColourDepth::kEight),
      profile("NO_COLOR", ColourDepth::kMonochrome),
      profile("screen", ColourDepth::kEight),  // tmux's own: no bce
      profile("TAVIK_BLINK", ColourDepth::kSixteen),
      profile("no scroll regions", ColourDepth::kSixteen),
  };
  profiles[4].render.eraseInBackground = profiles[4].terminal.backColourErase = false;
  profiles[5].render.blinkingTopBit = profiles[5].terminal.blinkingTopBit = true;
  profiles[6].render.scrollRegions = false;
  return profiles;
}

std::vector<TerminalSize> TerminalSizes() {
  return {{80, 25}, {80, 24}, {60, 20}, {132, 43}, {200, 60}, {79, 25}, {9, 2}};
}

FrameScript::FrameScript(const OutputProfile& profile, TerminalSize size,
                         std::function<int(int)> pick)
    : profile_(profile),
      size_(size),
      pick_(std::move(pick)),
      oracle_(size.columns, size.rows, profile.terminal) {
  terminal_.columns = size.columns;
  terminal_.rows = size.rows;
  // The shell's screen the program starts on.
  oracle_.Feed("$ tavik M\r\n\x1b[31mleft over\x1b[m");
}

uint8_t FrameScript::PickAttribute() {
  if (Pick(5) == 0) return static_cast<uint8_t>(Pick(256));
  return kCommonAttributes[static_cast<std::size_t>(Pick(kCommonAttributes.size()))];
}

// One change, as the programs make them; what it was, for a failure.
std::string FrameScript::ChangeScreen() {
  const int rows = screen_.rows, columns = screen_.columns;
  auto character = [&] {
    int kind = Pick(4);
    if (kind == 0) return static_cast<uint8_t>(Pick(256));
    if (kind == 1) return static_cast<uint8_t>(0xB0 + Pick(48));  // line drawing
    return static_cast<uint8_t>('a' + Pick(26));
  };
  // A row as the menus and the viewer write it: a short line, and blanks of
  // the same colours to the end.
  auto shortLine = [&](int row, uint8_t attribute) {
    int length = Pick(4) == 0 ? 0 : Pick(columns + 1);
    for (int column = 1; column <= columns; ++column)
      screen_.At(row, column) = {column <= length ? character() : uint8_t{' '}, attribute};
  };
  switch (Pick(9)) {
    case 0:
    case 1: {
      int row = 1 + Pick(rows), column = 1 + Pick(columns), length = 1 + Pick(20);
      uint8_t attribute = PickAttribute();
      for (int c = column; c < column + length && c <= columns; ++c)
        screen_.At(row, c) = {character(), attribute};
      return "text at row " + std::to_string(row);
    }
    case 2: {
      int row = 1 + Pick(rows);
      shortLine(row, PickAttribute());
      return "a short line on row " + std::to_string(row);
    }
    case 3: {
      // A new page or menu: short lines in one colour, and a status row.
      uint8_t attribute = PickAttribute();
      for (int row = 1; row < rows; ++row) shortLine(row, attribute);
      shortLine(rows, PickAttribute());
      return "a new page";
    }
    case 4: {
      int top = 1 + Pick(rows - 1);
      int bottom = top + 1 + Pick(rows - top);
      // Most often the text area above a status row, as in the viewer and the editor.
      if (Pick(2) == 0 && top < rows - 1) bottom = rows - 1;
      int by = 1 + Pick(std::min(3, bottom - top));
      if (Pick(2) == 0) by = -by;
      CellGrid before = screen_;
      uint8_t attribute = PickAttribute();
      for (int row = top; row <= bottom; ++row) {
        int from = row + by;
        if (from >= top && from <= bottom) {
          for (int column = 1; column <= columns; ++column)
            screen_.At(row, column) = before.At(from, column);
        } else {
          shortLine(row, attribute);
        }
      }
      // The editor's status row changes with its text, under the rows that move.
      bool status = bottom < rows && Pick(2) == 0;
      if (status) shortLine(rows, PickAttribute());
      return "rows " + std::to_string(top) + "-" + std::to_string(bottom) + " moved by " +
             std::to_string(by) + (status ? " and the last row rewritten" : "");
    }
    case 5: {
      int top = 1 + Pick(rows), left = 1 + Pick(columns);
      int bottom = std::min(rows, top + Pick(6)), right = std::min(columns, left + Pick(40));
      uint8_t attribute = PickAttribute();
      bool blank = Pick(2) == 0;
      for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
          screen_.At(row, column).attribute = attribute;
          if (blank) screen_.At(row, column).character = ' ';
        }
      return "cells recoloured" + std::string(blank ? " and blanked" : "");
    }
    case 6:
    case 7:
      screen_.cursorVisible = Pick(3) != 0;
      screen_.cursorRow = 1 + Pick(rows);
      screen_.cursorColumn = 1 + Pick(columns);
      return "the cursor moved";
    default: {
      if (!resizes_) return "nothing";
      std::vector<TerminalSize> sizes = TerminalSizes();
      size_ = sizes[static_cast<std::size_t>(Pick(static_cast<int>(sizes.size())))];
      terminal_.columns = size_.columns;
      terminal_.rows = size_.rows;
      // As the front end does on every resize: the terminal may have lost
      // cells at a smaller size in between, also when it comes back as it was.
      ForgetTerminal(terminal_);
      oracle_.Resize(size_.columns, size_.rows);
      return "resized to " + std::to_string(size_.columns) + "x" + std::to_string(size_.rows);
    }
  }
}

std::string FrameScript::Step() {
  std::string what = ChangeScreen();
  if (Pick(3) == 0) what += ", " + ChangeScreen();
  FollowCursor(viewport_, screen_, size_.columns, size_.rows);
  CellGrid view = ViewOf(screen_, viewport_);
  std::string bytes = RenderFrame(view, terminal_, profile_.render);
  if (bytes.find("\x1b[r") != std::string::npos) ++scrolls_;
  oracle_.Feed(bytes);
  std::string diff = DiffScreens(
      oracle_.Screen(), IntendedScreen(view, profile_.terminal, size_.columns, size_.rows));
  if (diff.empty()) return {};
  return profile_.name + " at " + std::to_string(size_.columns) + "x" + std::to_string(size_.rows) +
         ", after " + what + ":\n" + diff + "the frame: " + EscapedBytes(bytes) + "\n";
}

}  // namespace tavik
