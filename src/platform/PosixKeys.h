#pragma once

#include "platform/Keys.h"

namespace quild::platform {

// The terminal's keys and standard input on Linux, through the process's one
// keyboard.
class PosixKeys final : public Keys {
 public:
  void takeKeyboard() override;
  void releaseKeyboard() override;
  const std::atomic<unsigned>& keyRequests() override;
  unsigned takeKeyRequests() override;
  void discardTypedKeys() override;
  bool waitForKey() override;
  void idlePause() override;
  std::optional<std::string> readInputLine() override;
};

}  // namespace quild::platform
