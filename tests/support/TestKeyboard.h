#pragma once

#include <atomic>
#include <string>

#include "platform/Host.h"

namespace quild::test {

// The keyboard and printer of a test host, over any host `Base`: key requests
// are set by the test, a key is "pressed" whenever one is awaited, and what
// goes to the printer is kept.
template <typename Base>
class TestKeyboard : public Base {
 public:
  using Base::Base;

  void takeKeyboard() override { ++keyboardTaken; }
  void releaseKeyboard() override { ++keyboardReleased; }
  const std::atomic<unsigned>& keyRequests() override { return keys; }
  unsigned takeKeyRequests() override { return keys.exchange(0); }
  void discardTypedKeys() override {}
  bool waitForKey() override {
    ++keysAwaited;
    return true;
  }
  void idlePause() override {}
  platform::DosError printerWrite(std::string_view bytes) override {
    printer.append(bytes);
    return printerError;
  }

  std::atomic<unsigned> keys{0};
  int keyboardTaken = 0;
  int keyboardReleased = 0;
  int keysAwaited = 0;
  std::string printer;
  platform::DosError printerError = platform::DosError::None;
};

}  // namespace quild::test
