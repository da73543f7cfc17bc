#pragma once

#include <gmock/gmock.h>

#include "platform/Handles.h"

namespace quild::test {

// Open files whose every call the test scripts and checks.
class MockHandles : public platform::Handles {
 public:
  // The result carries no data: an action that plays a successful read must also fill `into`.
  MOCK_METHOD(platform::IoResult, read, (int handle, std::span<char> into), (override));
  MOCK_METHOD(platform::IoResult, write, (int handle, std::string_view bytes), (override));
  MOCK_METHOD(platform::DosError, close, (int handle), (override));
  MOCK_METHOD(platform::IoResult, readAt, (int handle, std::uint64_t offset, std::span<char> into), (override));
  MOCK_METHOD(platform::DosError, truncate, (int handle, std::uint64_t size), (override));
  MOCK_METHOD(platform::DosError, sync, (int handle), (override));
  MOCK_METHOD(platform::DosError, copyPermissions, (int model, int handle), (override));
};

}  // namespace quild::test
