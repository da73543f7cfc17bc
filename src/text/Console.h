#pragma once

#include <memory>
#include <string>

#include "platform/Host.h"
#include "text/ConsoleSink.h"
#include "text/Int16.h"
#include "text/Text.h"

namespace quild {

// The program's console: lines built from items, each item kept whole on a
// line when it fits (the fit rule), the result buffered and written to
// standard output in large pieces.
class Console {
 public:
  Console(platform::Host& host, std::unique_ptr<ConsoleSink> sink);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The sink that fits the host's standard output.
  static std::unique_ptr<ConsoleSink> sinkFor(platform::Host& host);

  void printText(const Text& text) { printText(text.view()); }
  void printText(const char* text) { printText(std::string_view(text)); }
  // A screen line made of several texts is one item, even where together they
  // would be longer than a text can be.
  void printText(std::string_view item);
  void printNumber(Int16 number);
  void endLine();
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
  void item(std::string_view bytes);
  void put(std::string_view bytes);
  void echo(std::string_view bytes);

  platform::Host& host_;
  std::unique_ptr<ConsoleSink> sink_;
  std::string pending_;
  bool released_ = false;
  bool printerEcho_ = false;
};

}  // namespace quild
