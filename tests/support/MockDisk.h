#pragma once

#include <gmock/gmock.h>

#include "platform/Disk.h"

namespace quild::test {

// Names and folders whose every call the test scripts and checks.
class MockDisk : public platform::Disk {
 public:
  MOCK_METHOD(platform::OpenResult, open, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, openFollowingLink, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, createNew, (std::string_view name), (override));
  MOCK_METHOD(platform::FindResult, find, (std::string_view pattern), (override));
  MOCK_METHOD(platform::DosError, remove, (std::string_view name), (override));
  MOCK_METHOD(platform::FileInfo, inspect, (std::string_view name, bool followLink), (override));
  MOCK_METHOD(platform::Permissions, permissions, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, holdFolderOf, (std::string_view name), (override));
  MOCK_METHOD(char, currentDrive, (), (override));
  // Unscripted, this gives an empty optional, and driveMapped below gives false. A test that needs
  // a mapped drive has to say so.
  MOCK_METHOD(std::optional<std::string>, currentDirectory, (char drive), (override));
  MOCK_METHOD(platform::DosError, changeDirectory, (std::string_view name), (override));
  MOCK_METHOD(platform::OpenResult, openOutput, (std::string_view name, bool append), (override));
  MOCK_METHOD(platform::CopyResult, copy, (int source, std::string_view target, const std::set<platform::FileId>& keep),
              (override));
  MOCK_METHOD(bool, driveMapped, (char drive), (override));
};

}  // namespace quild::test
