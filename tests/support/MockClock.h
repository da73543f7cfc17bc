#pragma once

#include <gmock/gmock.h>

#include "platform/Clock.h"

namespace quild::test {

// A clock whose every call the test scripts and checks.
class MockClock : public platform::Clock {
 public:
  MOCK_METHOD(std::int64_t, unixTime, (), (override));
  MOCK_METHOD(void, sleepFor, (int milliseconds), (override));
};

}  // namespace quild::test
