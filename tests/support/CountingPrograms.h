#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Programs.h"
#include "support/FaultPlan.h"

namespace quild::test {

// The real programs, each start counted into the plan ("run PROGRAM") and
// failed as it chooses. The bundled interpreter, and whether a program is
// quild-hatch, are the real host's answers, and not counted.
class CountingPrograms final : public platform::Programs {
 public:
  CountingPrograms(FaultPlan& plan, platform::Programs& real) : plan_(plan), real_(real) {}

  platform::ProgramResult runProgram(std::string_view program, const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment,
                                     platform::StandardHandles handles) override {
    if (const auto error = plan_.fault("run " + std::string(program)); error && *error != platform::DosError::None) {
      return {*error};
    }
    if (beforeProgram) beforeProgram();
    ++programsRun;
    return real_.runProgram(program, arguments, environment, handles);
  }
  std::string bundledInterpreter() override { return real_.bundledInterpreter(); }
  bool isQuildHatch(std::string_view path) override { return real_.isQuildHatch(path); }

  // Called just before a program is started.
  std::function<void()> beforeProgram;
  int programsRun = 0;

 private:
  FaultPlan& plan_;
  platform::Programs& real_;
};

}  // namespace quild::test
