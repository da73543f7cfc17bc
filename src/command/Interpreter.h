#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/Builtins.h"
#include "command/CommandLine.h"
#include "command/ProgramSearch.h"
#include "command/Session.h"

namespace quild::command {

// Runs command lines and batch files the way MS-DOS's command interpreter
// does. A batch file started from a batch file takes its place: the rest of
// the first one does not run (there is no CALL).
class Interpreter {
 public:
  explicit Interpreter(Session& session);

  // One command line, as given after /C.
  void runCommand(std::string_view line);
  // Lines from standard input until EXIT or the end of the input, with a
  // prompt while echo is on and the input is a terminal.
  void runInput();

 private:
  struct BatchCall {
    std::string hostPath;
    std::vector<std::string> parameters;  // %0 to %9
  };

  void runBatch(BatchCall call);
  void runBatchLine(std::string_view line, const std::vector<std::string>& parameters);
  void execute(std::string_view line);
  // Each runs one command and returns what failed, as a kept upload's line
  // names it ("C:\TICK\HATCH ended with status 1"), or nothing.
  std::optional<std::string> run(std::string_view text);
  std::optional<std::string> runBuiltin(const Builtin& builtin, const CommandLine& line);
  std::optional<std::string> startProgram(std::string_view text, const CommandLine& line, const Program& program);
  void startBatch(const CommandLine& line, const Program& program);

  Session& session_;
  bool inBatch_ = false;
  std::optional<BatchCall> chained_;
};

}  // namespace quild::command
