#pragma once

#include <string>
#include <vector>

#include "platform/Programs.h"

namespace quild::fuzz {

// No target runs a program: the batch file is only written.
class NoPrograms final : public platform::Programs {
 public:
  platform::ProgramResult runProgram(std::string_view, const std::vector<std::string>&,
                                     const std::vector<std::string>&, platform::StandardHandles) override {
    return {platform::DosError::Other};
  }
  std::string bundledInterpreter() override { return {}; }
  bool isQuildHatch(std::string_view) override { return false; }
};

}  // namespace quild::fuzz
