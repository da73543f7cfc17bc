#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Terminal.h"
#include "runtime/ConsoleSink.h"
#include "runtime/ScreenModel.h"

namespace quild {

// Console text on the terminal's screen. The screen model decides where each
// character goes; this class writes what it decides as VT100 controls: a
// scroll region for the text window, no autowrap of the terminal's own, and
// a cursor move only where the terminal's cursor is not already in place.
class Screen final : public ConsoleSink {
 public:
  explicit Screen(platform::Terminal& terminal);

  static std::unique_ptr<ConsoleSink> onTerminal(platform::Terminal& terminal);

  bool onScreen() const override { return true; }
  int lineWidth() const override { return model_.columns(); }
  int columnsUsed() const override { return model_.columnsUsed(); }
  void put(unsigned char code, ConsoleBytes& out) override;
  void putRaw(unsigned char code, ConsoleBytes& out) override;
  void takeOver(ConsoleBytes& out) override;
  void giveBack(ConsoleBytes& out) override;

 private:
  void render(ConsoleBytes& out);
  void render(const ScreenModel::Glyph& glyph, ConsoleBytes& out);
  void render(ScreenModel::Scroll, ConsoleBytes& out);
  void render(ScreenModel::Clear, ConsoleBytes& out);
  void render(ScreenModel::Bell, ConsoleBytes& out);
  void moveCursor(ScreenModel::Position to, ConsoleBytes& out);

  platform::Terminal& host_;
  const bool utf8_;
  ScreenModel model_;
  ScreenModel::Actions actions_;
  // Where the terminal's cursor is, while this is known.
  std::optional<ScreenModel::Position> terminal_;
  bool handedOff_ = false;
};

}  // namespace quild
