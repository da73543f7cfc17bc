#pragma once

#include <string_view>

#include "runtime/PaddedBytes.h"

namespace quild {

// What the console has yet to write to standard output.
using ConsoleBytes = PaddedBytes<kUnbounded>;

// Where console characters go: the screen of a terminal, or redirected
// standard output. A sink converts each character into the bytes that show it and
// keeps the column that the fit rule of the console reads.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;

  // Whether the characters show on the screen (and so go to the printer
  // while printer echo is on).
  virtual bool onScreen() const = 0;
  virtual int lineWidth() const = 0;
  // Columns of the current line already used; 0 at the first column.
  virtual int columnsUsed() const = 0;
  // Appends to `out` the bytes that show character `code`.
  virtual void put(unsigned char code, ConsoleBytes& out) = 0;
  // The same for every character of `bytes`, which a sink may do in fewer
  // steps than one call for each.
  virtual void put(std::string_view bytes, ConsoleBytes& out) {
    for (const char c : bytes) put(static_cast<unsigned char>(c), out);
  }
  // The same for bytes whose storage reaches past them.
  virtual void put(PaddedPart bytes, ConsoleBytes& out) { put(bytes.view(), out); }
  // What put('\r') does: every console line ends so.
  virtual void endLine(ConsoleBytes& out) { put('\r', out); }
  // The same for a character written straight to standard output, outside
  // the console's item rules (the failure report).
  virtual void putRaw(unsigned char code, ConsoleBytes& out) { put(code, out); }
  // Bytes that take over the screen at the start, and that give it back at
  // every end and before another program writes to it.
  virtual void takeOver(ConsoleBytes& out) = 0;
  virtual void giveBack(ConsoleBytes& out) = 0;
};

}  // namespace quild
