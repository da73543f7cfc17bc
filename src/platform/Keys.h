#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace quild::platform {

// Key requests typed at the terminal, as bits of one word.
enum KeyRequest : unsigned { kBreakKey = 1, kPauseKey = 2, kPrinterKey = 4 };

// The keyboard, and standard input.
class Keys {
 public:
  virtual ~Keys() = default;

  // The keyboard, when standard input is the terminal: break, pause and
  // printer-echo keys reach the program as requests; other keys stay typed.
  virtual void takeKeyboard() = 0;
  virtual void releaseKeyboard() = 0;
  // Looking at this word is all a check costs when nothing was typed.
  virtual const std::atomic<unsigned>& keyRequests() = 0;
  virtual unsigned takeKeyRequests() = 0;
  virtual void discardTypedKeys() = 0;
  // One key, not echoed; false when a break request ended the wait. Without
  // a terminal, one byte of standard input.
  virtual bool waitForKey() = 0;
  virtual void idlePause() = 0;  // the short pause before the key prompt
  // The next line of standard input without its line end; nothing at its end.
  virtual std::optional<std::string> readInputLine() = 0;
};

}  // namespace quild::platform
