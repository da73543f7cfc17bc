#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Host.h"
#include "text/ConsoleSink.h"
#include "text/ScreenModel.h"

namespace quild {

// Console text on the terminal's screen. The screen model decides where each
// character goes; this class writes what it decides as VT100 controls: a
// scroll region for the text window, no autowrap of the terminal's own, and
// a cursor move only where the terminal's cursor is not already in place.
class Screen final : public ConsoleSink {
 public:
  explicit Screen(platform::Host& host);

  static std::unique_ptr<ConsoleSink> onTerminal(platform::Host& host);

  bool onScreen() const override { return true; }
  int lineWidth() const override { return model_.columns(); }
  int columnsUsed() const override { return model_.columnsUsed(); }
  void put(unsigned char code, std::string& out) override;
  void putRaw(unsigned char code, std::string& out) override;
  void takeOver(std::string& out) override;
  void giveBack(std::string& out) override;

 private:
  void render(std::string& out);
  void render(const ScreenModel::Glyph& glyph, std::string& out);
  void render(ScreenModel::Scroll, std::string& out);
  void render(ScreenModel::Clear, std::string& out);
  void render(ScreenModel::Bell, std::string& out);
  void moveCursor(ScreenModel::Position to, std::string& out);

  platform::Host& host_;
  const bool utf8_;
  ScreenModel model_;
  ScreenModel::Actions actions_;
  // Where the terminal's cursor is, while this is known.
  std::optional<ScreenModel::Position> terminal_;
  bool handedOff_ = false;
};

}  // namespace quild
