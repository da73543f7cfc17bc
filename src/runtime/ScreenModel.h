#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quild {

// The screen as console characters change it, without a terminal: the cells,
// the cursor and the text window (every row but the last, which scrolling
// never touches). Each change is also reported as an action, so that a
// renderer can show it.
//
// The cursor moves 1Ch-1Fh never leave the text window: at its edge the
// cursor stays. A cursor move, like 0Bh and 0Ch, puts the cursor on a cell
// where the next character will stand, even after a full line.
class ScreenModel {
 public:
  struct Position {
    int row = 1;
    int column = 1;
    bool operator==(const Position&) const = default;
  };

  struct Glyph {
    Position at;
    unsigned char code = 0;
  };
  struct Scroll {};  // the text window moves up one row; its last row is blank
  struct Clear {};   // every cell of the text window is blank
  struct Bell {};
  using Action = std::variant<Glyph, Scroll, Clear, Bell>;
  using Actions = std::vector<Action>;

  // `found` is where the terminal's cursor stands, when it can tell.
  ScreenModel(int columns, int rows, std::optional<Position> found);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int windowRows() const { return rows_ - 1; }
  Position cursor() const { return cursor_; }
  // The line width once a full line rests on the last column.
  int columnsUsed() const { return wrapPending_ ? columns_ : cursor_.column - 1; }
  // The bytes of one row (from 1); cells this program has not written are blank.
  std::string_view row(int row) const { return cells_[static_cast<std::size_t>(row - 1)]; }

  void put(unsigned char code, Actions& actions);
  // A character written straight to standard output, as the system's console
  // shows it: CR goes to the start of the row, LF one row down in the same
  // column; every other byte as for `put`.
  void putRaw(unsigned char code, Actions& actions);
  // After another program has written to the screen, output goes on from
  // where it left the cursor: below the text window (or nowhere known), on
  // a new line at the window's foot.
  void resume(std::optional<Position> found, Actions& actions);

 private:
  Position onScreen(Position found) const;
  void place(unsigned char code, Actions& actions);
  void tab(Actions& actions);
  void newLine(Actions& actions);
  void scroll(Actions& actions);
  void clear(Actions& actions);
  void moveTo(Position to);

  int columns_;
  int rows_;
  std::vector<std::string> cells_;
  Position cursor_;
  // After a character in the last column the cursor stays there; the next
  // character goes to the next row first, a line end just moves on.
  bool wrapPending_ = false;
};

}  // namespace quild
