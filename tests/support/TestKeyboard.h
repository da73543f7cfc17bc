#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/Keys.h"

namespace quild::test {

// The keys of a test: key requests are set by the test, a key is "pressed"
// whenever one is awaited, and standard input is at its end.
class TestKeyboard final : public platform::Keys {
 public:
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
  std::optional<std::string> readInputLine() override { return std::nullopt; }

  std::atomic<unsigned> keys{0};
  int keyboardTaken = 0;
  int keyboardReleased = 0;
  int keysAwaited = 0;
};

}  // namespace quild::test
