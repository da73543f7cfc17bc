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

platform::ProgramResult runBatch(RunContext& run, const Text& commandText) {
  if (commandText.size() > kLongestCommand) raise(Error::IllegalFunctionCall);
  std::vector<std::string> arguments;
  if (!commandText.empty()) arguments = {"/C", commandText.bytes()};
  const std::string interpreter = interpreterPath(run.environment, run.host.programs);

  // The interpreter finds the terminal as it was before the run, and our
  // output continues below whatever it writes.
  run.console.release();
  run.host.keyboard.releaseKeyboard();
  const platform::ProgramResult ran = run.host.programs.runProgram(interpreter, arguments, run.environment, {});
  run.host.keyboard.takeKeyboard();
  run.console.reclaim();

  if (ran.error != platform::DosError::None) raiseRefusal<Operation::Start>(ran.error);
  return ran;
}

}  // namespace quild
