#pragma once

#include "text/ConsoleSink.h"

namespace quild {

// Console text on a file or another device: bytes unchanged but for NUL
// (dropped) and CR and LF (each written as CR LF); a column counter stands in
// for the cursor.
class RedirectedOutput final : public ConsoleSink {
 public:
  static constexpr int kLineWidth = 80;

  bool onScreen() const override { return false; }
  int lineWidth() const override { return kLineWidth; }
  int columnsUsed() const override { return column_ - 1; }
  void put(unsigned char code, std::string& out) override;
  void putRaw(unsigned char code, std::string& out) override;
  void takeOver(std::string&) override {}
  void giveBack(std::string&) override {}

 private:
  int column_ = 1;
};

}  // namespace quild
