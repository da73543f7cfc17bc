#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/HostTypes.h"

namespace quild::test {

// What the counting doubles of one host share: one numbering and one log of
// their calls, the call chosen to fail, the handles given out and not closed
// yet, and an ending signal that comes at a chosen call.
class FaultPlan {
 public:
  // Makes call number `call` (from 1) fail with `error`; DosError::None makes
  // a transfer stop short instead (see each double).
  void failCall(int call, platform::DosError error) {
    failAt_ = call;
    failWith_ = error;
  }
  // From call number `call` on, an ending signal has come. While signals are
  // held it waits; where they are not, or once they are released, it ends
  // the program on the spot: from then on every call fails but the closing
  // of handles, which the kernel would do at that moment, and nothing more
  // reaches the console.
  void signalAtCall(int call) { signalAt_ = call; }

  int calls() const { return calls_; }
  const std::vector<std::string>& log() const { return log_; }
  int openHandles() const { return static_cast<int>(handles_.size()); }
  int heldFolders() const { return static_cast<int>(holds_.size()); }
  bool ended() const { return ended_; }
  bool held() const { return held_; }

  // Counts and logs one call: the error it is to fail with, if any.
  std::optional<platform::DosError> fault(std::string entry);
  // A handle that an open gave out, or that holds a folder.
  platform::OpenResult opened(platform::OpenResult result);
  void holding(int handle) { holds_.insert(handle); }
  // A handle that is closed: whether it held a folder.
  bool closed(int handle);

  void hold() {
    if (!ended_) held_ = true;
  }
  bool signalWaiting() const { return !ended_ && held_ && signalCame(); }
  // Whether a signal came that the release lets loose.
  bool release() {
    held_ = false;
    return !ended_ && signalCame();
  }
  void end() { ended_ = true; }

 private:
  bool signalCame() const { return signalAt_ > 0 && calls_ >= signalAt_; }

  int calls_ = 0;
  int failAt_ = 0;
  platform::DosError failWith_ = platform::DosError::None;
  std::vector<std::string> log_;
  std::set<int> handles_;
  std::set<int> holds_;
  int signalAt_ = 0;
  bool held_ = false;
  bool ended_ = false;
};

}  // namespace quild::test
