#pragma once

#include <gmock/gmock.h>

#include "platform/Signals.h"

namespace quild::test {

// Signals whose every call the test scripts and checks.
class MockSignals : public platform::Signals {
 public:
  MOCK_METHOD(void, holdEndingSignals, (platform::Held which), (override));
  MOCK_METHOD(int, heldSignal, (), (override));
  MOCK_METHOD(int, releaseEndingSignals, (), (override));
  MOCK_METHOD(void, endBySignal, (int signal), (override));
};

}  // namespace quild::test
