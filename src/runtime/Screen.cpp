/*
 * Draws console output on a real terminal. Each byte goes to the model, which queues what must
 * happen on the screen in `actions_`; `render` then turns the queue into text and escape sequences
 * in the caller's buffer. `terminal_` holds where the terminal's own cursor stands, or nothing
 * when that is unknown, so that `moveCursor` can leave out needless moves. `takeOver` sets the
 * scrolling region and turns autowrap off, and `giveBack` undoes both.
 */
#include "runtime/Screen.h"

#include <algorithm>

#include "runtime/Cp437.h"

namespace quild {

namespace {

std::optional<ScreenModel::Position> cursorOf(platform::Terminal& terminal) {
  const auto found = terminal.cursorPosition();
  if (!found) return std::nullopt;
  return ScreenModel::Position{found->first, found->second};
}

ScreenModel modelOf(platform::Terminal& terminal) {
  const platform::TerminalSize size = terminal.terminalSize();
  return ScreenModel(size.columns, size.rows, cursorOf(terminal));
}

}  // namespace

Screen::Screen(platform::Terminal& terminal)
    : host_(terminal), utf8_(terminal.utf8Terminal()), model_(modelOf(terminal)) {}

std::unique_ptr<ConsoleSink> Screen::onTerminal(platform::Terminal& terminal) {
  return std::make_unique<Screen>(terminal);
}

void Screen::put(unsigned char code, ConsoleBytes& out) {
  model_.put(code, actions_);
  render(out);
}

void Screen::putRaw(unsigned char code, ConsoleBytes& out) {
  model_.putRaw(code, actions_);
  render(out);
}

void Screen::takeOver(ConsoleBytes& out) {
  // Only after `giveBack` is the cursor asked for again, since others may have moved it meanwhile.
  // What `resume` queues is rendered further down, once the region is set.
  if (handedOff_) model_.resume(cursorOf(host_), actions_);
  handedOff_ = false;
  host_.screenChanged(true);
  out += "\x1b[?7l\x1b[1;" + std::to_string(model_.windowRows()) + "r";
  // Setting the region moves the terminal's cursor.
  terminal_.reset();
  render(out);
  moveCursor(model_.cursor(), out);
}

void Screen::giveBack(ConsoleBytes& out) {
  out += "\x1b[r\x1b[?7h";
  // Resetting the region moves the cursor too, so its place is forgotten and the next move is an
  // absolute one.
  terminal_.reset();
  moveCursor(model_.cursor(), out);
  handedOff_ = true;
}

void Screen::render(ConsoleBytes& out) {
  for (const auto& action : actions_) std::visit([&](const auto& each) { render(each, out); }, action);
  // Emptied here, or the next byte would draw these actions again.
  actions_.clear();
}

void Screen::render(const ScreenModel::Glyph& glyph, ConsoleBytes& out) {
  moveCursor(glyph.at, out);
  appendCp437(glyph.code, utf8_, out);
  // Without autowrap the terminal's cursor stays in the last column.
  terminal_ = {glyph.at.row, std::min(glyph.at.column + 1, model_.columns())};
}

// A line feed on the region's last row scrolls the region alone.
void Screen::render(ScreenModel::Scroll, ConsoleBytes& out) {
  moveCursor({model_.windowRows(), 1}, out);
  out += '\n';
}

// From the window's last cell back to the screen's first.
void Screen::render(ScreenModel::Clear, ConsoleBytes& out) {
  // The erase leaves the cursor where it is, so `terminal_` stays right.
  moveCursor({model_.windowRows(), model_.columns()}, out);
  out += "\x1b[1J";
}

void Screen::render(ScreenModel::Bell, ConsoleBytes& out) { out += '\a'; }

// From row 5, column 9: row 5, column 1 takes a CR, row 6, column 1 a CR LF, and anything else, or
// an unknown start, the full sequence.
void Screen::moveCursor(ScreenModel::Position to, ConsoleBytes& out) {
  if (terminal_ == to) return;
  if (terminal_ && to.column == 1 && to.row == terminal_->row) {
    out += '\r';
  } else if (terminal_ && to.column == 1 && to.row == terminal_->row + 1) {
    out += "\r\n";
  } else {
    out += "\x1b[" + std::to_string(to.row) + ';' + std::to_string(to.column) + 'H';
  }
  terminal_ = to;
}

}  // namespace quild
