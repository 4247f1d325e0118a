// The frame check: the log's records through the screen oracle.
#include "platform/linux/testing/frame_check.h"

#include <memory>

#include "platform/linux/frame_log.h"
#include "platform/testing/screen_oracle.h"

namespace tavik {
namespace {

// The flags of the view's cells on the whole terminal; beside and below the
// view every cell is flagged when the child's output may show there too.
std::vector<uint8_t> SkippedCells(const frame_log::Frame& frame, int columns, int rows) {
  // Starts from the answer for cells outside the view; the loops below overwrite only the part of
  // the view that fits on the terminal.
  std::vector<uint8_t> skip(static_cast<std::size_t>(columns * rows),
                            frame.childOutputAround ? 1 : 0);
  // The two grids have rows of different length, so each index uses its own width: with a view of
  // 80 columns on a terminal of 100, row 2, column 1 is cell 100 of `skip` but cell 80 of
  // `childOutput`.
  for (int row = 1; row <= std::min(rows, frame.view.rows); ++row)
    for (int column = 1; column <= std::min(columns, frame.view.columns); ++column)
      skip[static_cast<std::size_t>((row - 1) * columns + column - 1)] =
          frame.childOutput[static_cast<std::size_t>((row - 1) * frame.view.columns + column - 1)];
  return skip;
}

}  // namespace

FrameCheck CheckFrameLog(const std::string& path) {
  FrameCheck check;
  std::vector<frame_log::Record> records = ReadFrameLog(path);
  frame_log::Profile logged;
  TerminalProfile profile;
  std::unique_ptr<ScreenOracle> oracle;
  std::string sinceLastFrame;
  // The oracle is made at the first record that needs one, so a Profile record ahead of it has
  // already filled `profile`. Without a Size record first, it starts at 80x25.
  auto ensureOracle = [&](int columns, int rows) {
    if (!oracle) oracle = std::make_unique<ScreenOracle>(columns, rows, profile);
  };
  for (const frame_log::Record& record : records) {
    if (const auto* p = std::get_if<frame_log::Profile>(&record)) {
      // `profile.glyphs` will point into this copy, so `logged` has to live as long as `profile`.
      logged = *p;
      profile.colours = logged.colours;
      profile.blinkingTopBit = logged.blinkingTopBit;
      profile.backColourErase = logged.backColourErase;
      profile.glyphs = logged.hasGlyphs ? &logged.glyphs : nullptr;
      profile.utf8 = !logged.hasGlyphs;
    } else if (const auto* size = std::get_if<frame_log::Size>(&record)) {
      ensureOracle(size->columns, size->rows);
      oracle->Resize(size->columns, size->rows);
    } else if (const auto* bytes = std::get_if<frame_log::Bytes>(&record)) {
      ensureOracle(kScreenColumns, kScreenRows);
      oracle->Feed(bytes->bytes);
      sinceLastFrame += bytes->bytes;
    } else if (std::holds_alternative<frame_log::Forget>(record)) {
      ensureOracle(kScreenColumns, kScreenRows);
      oracle->Forget();
    } else if (const auto* frame = std::get_if<frame_log::Frame>(&record)) {
      ensureOracle(kScreenColumns, kScreenRows);
      ++check.frames;
      ShownScreen meant = IntendedScreen(frame->view, profile, oracle->Columns(), oracle->Rows());
      std::string diff = DiffScreens(oracle->Screen(), meant,
                                     SkippedCells(*frame, oracle->Columns(), oracle->Rows()));
      // The count goes up for each differing frame, but only the first, which finds it at 0,
      // writes the message.
      if (!diff.empty() && check.wrongFrames++ == 0) {
        constexpr std::size_t kMostBytesShown = 2000;
        std::string sent = EscapedBytes(sinceLastFrame);
        // Keeps the end, nearest the frame: of 2500 escaped characters the first 500 give way to
        // "...".
        if (sent.size() > kMostBytesShown)
          sent = "..." + sent.substr(sent.size() - kMostBytesShown);
        check.failure = "frame " + std::to_string(check.frames) + " on a " +
                        std::to_string(oracle->Columns()) + "x" + std::to_string(oracle->Rows()) +
                        " terminal shows what it was not meant to:\n" + diff +
                        "the bytes sent since the frame before: " + sent + "\n";
      }
      // Cleared after matching frames too, so a failure quotes one frame's bytes only.
      sinceLastFrame.clear();
    }
  }
  // With no Frame record `frames` stays 0 and `failure` empty, so an empty `failure` alone does
  // not show that anything was compared.
  return check;
}

}  // namespace tavik
