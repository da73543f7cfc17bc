#include "runtime/CommandHandOff.h"

#include <string>
#include <vector>

#include "platform/ProcessStart.h"

namespace quild {

namespace {

constexpr std::size_t kLongestCommand = 124;
// The first entry spelled exactly "COMSPEC=" names the interpreter.
std::string interpreterPath(const std::vector<std::string>& environment, platform::Programs& programs) {
  if (auto named = platform::environmentValue(environment, "COMSPEC")) return *std::move(named);
  return programs.bundledInterpreter();
}

}  // namespace

platform::ProgramResult runBatch(RunContext& run, const Text& commandText, const AfterProgram& afterwards) {
  if (commandText.size() > kLongestCommand) raise(Error::IllegalFunctionCall);
  std::vector<std::string> arguments;
  if (!commandText.empty()) arguments = {"/C", commandText.bytes()};
  const platform::ProgramResult ran =
      runHandedOff(run, interpreterPath(run.environment, run.host.programs), arguments, afterwards);
  if (ran.error != platform::DosError::None) raiseRefusal<Operation::Start>(ran.error);
  return ran;
}

platform::ProgramResult runHandedOff(RunContext& run, std::string_view program, const std::vector<std::string>& arguments,
                                     const AfterProgram& afterwards) {
  // The program finds the terminal as it was before the run, and our output
  // continues below whatever it writes.
  run.console.release();
  run.host.keyboard.releaseKeyboard();
  const platform::ProgramResult ran = run.host.programs.runProgram(program, arguments, run.environment, {});
  if (ran.error == platform::DosError::None && afterwards) afterwards();
  run.host.keyboard.takeKeyboard();
  run.console.reclaim();
  return ran;
}

}  // namespace quild
