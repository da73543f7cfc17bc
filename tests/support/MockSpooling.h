#pragma once

#include <gmock/gmock.h>

#include "platform/Spooling.h"

namespace quild::test {

// Spooling whose every call the test scripts and checks.
class MockSpooling : public platform::Spooling {
 public:
  MOCK_METHOD(platform::DosError, makeFolders, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, createExclusive, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, createUnnamed, (std::string_view folder), (override));
  MOCK_METHOD(platform::DosError, nameFile, (int handle, std::string_view name), (override));
  MOCK_METHOD(platform::DosError, discardUnnamed, (int handle), (override));
  MOCK_METHOD(platform::DosError, replaceFile, (int handle, std::string_view name, platform::FileId replaced),
              (override));
  MOCK_METHOD(platform::DosError, carryOver, (int replaced, std::uint64_t size, int replacement), (override));
  MOCK_METHOD(platform::DosError, syncFolderOf, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, openToAppend, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, openLocked, (std::string_view name), (override));
};

}  // namespace quild::test
