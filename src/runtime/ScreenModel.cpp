/*
 * Turns console bytes into changes of a cell grid and a cursor, and appends what must be drawn to
 * the caller's action list in the order it happens. `putRaw` gives CR and LF their own handling
 * and leaves other bytes to `put`, which separates control codes from characters to place. A
 * cursor move alone adds no action, so a caller has to read the cursor afterwards.
 */
#include "runtime/ScreenModel.h"

#include <algorithm>

namespace quild {

namespace {
constexpr int kTabWidth = 8;
}

// A screen of one row would have no text window.
ScreenModel::ScreenModel(int columns, int rows, std::optional<Position> found)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 2)),
      cells_(static_cast<std::size_t>(rows_), std::string(static_cast<std::size_t>(columns_), ' ')),
      cursor_{windowRows(), 1} {
  if (!found) return;
  cursor_ = onScreen(*found);
  cursor_.row = std::min(cursor_.row, windowRows());
}

void ScreenModel::resume(std::optional<Position> found, Actions& actions) {
  wrapPending_ = false;
  // An unknown position counts as the last row, so it takes the same path as a cursor found below
  // the text window.
  const Position at = found ? onScreen(*found) : Position{rows_, 1};
  if (at.row <= windowRows()) {
    cursor_ = at;
    return;
  }
  // From the window's last row `newLine` has to scroll, and it resets the column to 1.
  cursor_ = {windowRows(), at.column};
  newLine(actions);
}

// Row 30 on a 25-row screen becomes 25. The result may still be the last row, outside the text
// window, so callers must handle that.
ScreenModel::Position ScreenModel::onScreen(Position found) const {
  return {std::clamp(found.row, 1, rows_), std::clamp(found.column, 1, columns_)};
}

void ScreenModel::put(unsigned char code, Actions& actions) {
  switch (code) {
    case 0x07:
      actions.emplace_back(Bell{});
      return;
    case 0x09:
      tab(actions);
      return;
    case 0x0A:
    case 0x0D:
      newLine(actions);
      return;
    case 0x0B:
      moveTo({1, 1});
      return;
    case 0x0C:
      clear(actions);
      return;
    case 0x1C:
      moveTo({cursor_.row, std::min(cursor_.column + 1, columns_)});
      return;
    case 0x1D:
      moveTo({cursor_.row, std::max(cursor_.column - 1, 1)});
      return;
    case 0x1E:
      moveTo({std::max(cursor_.row - 1, 1), cursor_.column});
      return;
    case 0x1F:
      moveTo({std::min(cursor_.row + 1, windowRows()), cursor_.column});
      return;
    default:
      place(code, actions);
  }
}

void ScreenModel::place(unsigned char code, Actions& actions) {
  // With 80 columns, the 80th character leaves the cursor at column 80; the 81st starts a new row
  // here and lands in column 1.
  if (wrapPending_) newLine(actions);
  cells_[static_cast<std::size_t>(cursor_.row - 1)][static_cast<std::size_t>(cursor_.column - 1)] =
      static_cast<char>(code);
  actions.emplace_back(Glyph{cursor_, code});
  if (cursor_.column == columns_) {
    wrapPending_ = true;
  } else {
    ++cursor_.column;
  }
}

// Blanks up to the next tab stop (9, 17, ...), at least one; a line that
// ends before the stop ends the tab.
void ScreenModel::tab(Actions& actions) {
  // From column 3 this fills 3 to 8 and stops at 9, since (9 - 1) % 8 is 0.
  do {
    place(' ', actions);
  } while (!wrapPending_ && (cursor_.column - 1) % kTabWidth != 0);
}

void ScreenModel::putRaw(unsigned char code, Actions& actions) {
  if (code == '\r') {
    moveTo({cursor_.row, 1});
  } else if (code == '\n') {
    // `newLine` resets the column, so it is saved and put back.
    const int column = cursor_.column;
    newLine(actions);
    cursor_.column = column;
  } else {
    put(code, actions);
  }
}

void ScreenModel::newLine(Actions& actions) {
  wrapPending_ = false;
  cursor_.column = 1;
  if (cursor_.row < windowRows()) {
    ++cursor_.row;
  } else {
    scroll(actions);
  }
}

void ScreenModel::scroll(Actions& actions) {
  // One past the window's last row, so the rotation leaves the screen's last row alone.
  const auto foot = cells_.begin() + windowRows();
  std::rotate(cells_.begin(), cells_.begin() + 1, foot);
  std::fill((foot - 1)->begin(), (foot - 1)->end(), ' ');
  actions.emplace_back(Scroll{});
}

void ScreenModel::clear(Actions& actions) {
  std::for_each(cells_.begin(), cells_.begin() + windowRows(),
                [](std::string& row) { std::fill(row.begin(), row.end(), ' '); });
  actions.emplace_back(Clear{});
  moveTo({1, 1});
}

void ScreenModel::moveTo(Position to) {
  cursor_ = to;
  wrapPending_ = false;
}

}  // namespace quild
