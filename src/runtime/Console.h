#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Terminal.h"
#include "runtime/ConsoleSink.h"
#include "runtime/Int16.h"
#include "runtime/Text.h"

namespace quild {

// The program's console: lines built from items, each item kept whole on a
// line when it fits (the fit rule), the result buffered and written to
// standard output in large pieces.
class Console {
 public:
  Console(platform::Terminal& terminal, std::unique_ptr<ConsoleSink> sink);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The sink that fits the terminal's standard output.
  static std::unique_ptr<ConsoleSink> sinkFor(platform::Terminal& terminal);

  void printText(const Text& text) { printText(text.view()); }
  void printText(const char* text) { printText(std::string_view(text)); }
  void printText(std::string_view item) { printText({item}); }
  // A screen line made of several texts is one item, even where together they
  // would be longer than a text can be.
  void printText(std::initializer_list<std::string_view> pieces);
  void printNumber(Int16 number);
  void endLine();
  // A text printed as a line: one item, then the line end.
  void printLine(std::string_view text) {
    printText(text);
    endLine();
  }
  // The same for an item of several parts of texts, the lines of a listing.
  void printLine(std::initializer_list<PaddedPart> pieces);
  // Characters outside the item rules (the failure report, the key prompt).
  void writeRaw(std::string_view bytes);

  // Every character shown on the screen also goes to the printer while this
  // is on; a printer that cannot take it is "Device timeout".
  void switchPrinterEcho() { printerEcho_ = !printerEcho_; }

  void flush();
  // Before another program or the end of the run: the screen as it was found.
  void release();
  void reclaim();

 private:
  template <typename Piece>
  void printItem(std::initializer_list<Piece> pieces);
  void put(std::string_view bytes);
  void echo(std::string_view bytes);

  platform::Terminal& terminal_;
  std::unique_ptr<ConsoleSink> sink_;
  ConsoleBytes pending_;
  bool released_ = false;
  bool printerEcho_ = false;
};

}  // namespace quild
