#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "runtime/ByteBlocks.h"
#include "runtime/ConsoleSink.h"
#include "runtime/Text.h"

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
  void put(unsigned char code, ConsoleBytes& out) override;
  // The same for every character of `bytes`.
  void put(std::string_view bytes, ConsoleBytes& out) override;
  // Most listing lines hold none of the bytes that are not simply written
  // and counted, all of them below 0Eh: a pass of 64 bytes at a time tells.
  void put(PaddedPart bytes, ConsoleBytes& out) override {
    if (findBelow(bytes, 0x0E) != bytes.size()) return put(bytes.view(), out);
    out.append(bytes);
    advance(bytes.size());
  }
  void endLine(ConsoleBytes& out) override {
    out.append(std::string_view("\r\n"));
    column_ = 1;
  }
  void putRaw(unsigned char code, ConsoleBytes& out) override;
  void takeOver(ConsoleBytes&) override {}
  void giveBack(ConsoleBytes&) override {}

 private:
  static constexpr int kLastColumn = 32767;

  // The counter only feeds the fit rule; it must not run past any bound.
  void advance(std::size_t columns) {
    if (column_ < kLastColumn) column_ = static_cast<int>(std::min<std::size_t>(kLastColumn, column_ + columns));
  }

  int column_ = 1;
};

}  // namespace quild
