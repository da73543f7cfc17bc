#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/Programs.h"

namespace quild::test {

// Programs whose every start the test scripts and checks.
class MockPrograms : public platform::Programs {
 public:
  MOCK_METHOD(platform::ProgramResult, runProgram,
              (std::string_view program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, platform::StandardHandles handles),
              (override));
  MOCK_METHOD(std::string, bundledInterpreter, (), (override));
  // False unless scripted, so a test of the other branch needs an expectation.
  MOCK_METHOD(bool, isQuildHatch, (std::string_view path), (override));
};

}  // namespace quild::test
