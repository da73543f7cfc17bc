#include "command/Interpreter.h"

#include <string>
#include <utility>

#include "command/BatchFile.h"
#include "command/BatchSubstitution.h"
#include "command/Builtins.h"
#include "command/Redirections.h"
#include "command/WholeFile.h"
#include "command/Words.h"

namespace quild::command {

namespace {

constexpr std::size_t kLastParameter = 9;

// A line's command text, or nothing for an empty line or a label. A leading
// "@" only keeps the line from being shown, and is taken off here.
struct Prepared {
  std::string_view text;
  bool hidden = false;
};

std::optional<Prepared> prepare(std::string_view line) {
  std::string_view text = skipBlanks(line);
  if (text.empty() || text.front() == ':') return std::nullopt;
  const bool hidden = text.front() == '@';
  if (hidden) text.remove_prefix(1);
  return Prepared{text, hidden};
}

}  // namespace

Interpreter::Interpreter(Session& session) : session_(session) {}

// An upload's unit ends with the line, or with the batch file it started.
void Interpreter::runCommand(std::string_view line) {
  if (const auto prepared = prepare(line)) execute(prepared->text);
  session_.unit.end();
}

void Interpreter::runInput() {
  const bool terminal = session_.host.terminal.isConsole(platform::StdHandle::Input);
  while (!session_.exitRequested && session_.host.signals.heldSignal() == 0) {
    if (terminal && session_.echo) session_.write("\r\n" + session_.prompt());
    const auto line = session_.host.keyboard.readInputLine();
    if (!line) {
      if (terminal) session_.write("\r\n");
      return;
    }
    runCommand(*line);
  }
}

// Echo starts on for a batch file and comes back to its state before when the
// batch file ends.
void Interpreter::runBatch(BatchCall call) {
  const bool echoBefore = session_.echo;
  session_.echo = true;
  inBatch_ = true;
  std::optional<BatchCall> next = std::move(call);
  while (next && !session_.exitRequested && session_.host.signals.heldSignal() == 0) {
    const BatchCall current = std::move(*next);
    next.reset();
    const FileBytes file = readWholeFile(session_.host.disk, session_.host.handles, current.hostPath);
    if (file.error != platform::DosError::None) {
      session_.refuse("Batch file missing");
      break;
    }
    for (const auto& line : batchLines(file.bytes)) {
      // A signal that asked us to stop: the line in progress has ended, and
      // no further one runs.
      if (session_.host.signals.heldSignal() != 0) break;
      runBatchLine(line, current.parameters);
      if (chained_ || session_.exitRequested) break;
    }
    next = std::exchange(chained_, std::nullopt);
  }
  inBatch_ = false;
  session_.echo = echoBefore;
}

// While echo is on, each line is shown as DOS shows it: an empty line, then
// the prompt and the line.
void Interpreter::runBatchLine(std::string_view line, const std::vector<std::string>& parameters) {
  const std::string expanded = substitute(line, parameters, session_.environment);
  const auto prepared = prepare(expanded);
  if (!prepared) return;
  if (session_.echo && !prepared->hidden) {
    session_.write("\r\n" + session_.prompt() + std::string(prepared->text) + "\r\n");
  }
  execute(prepared->text);
}

// A command that fails inside an upload's unit holds the upload, and the
// kept line names the command and what became of it.
void Interpreter::execute(std::string_view text) {
  const UploadUnit::Mark unit = session_.unit.mark();
  if (const auto failure = run(text)) session_.unit.commandFailed(unit, session_.holds, *failure);
}

std::optional<std::string> Interpreter::run(std::string_view text) {
  const auto line = parseCommandLine(text);
  if (!line) {
    session_.refuse("Syntax error");
    return std::string(text) + " failed (Syntax error)";
  }
  if (line->command.empty()) return std::nullopt;
  if (const Builtin* builtin = findBuiltin(line->command)) return runBuiltin(*builtin, *line);
  const auto program = findProgram(line->command, session_.environment, session_.host.disk);
  if (!program) {
    session_.refuse("Bad command or file name");
    return line->command + " was not found";
  }
  if (program->batch) {
    startBatch(*line, *program);
    return std::nullopt;
  }
  return startProgram(text, *line, *program);
}

std::optional<std::string> Interpreter::runBuiltin(const Builtin& builtin, const CommandLine& line) {
  Redirection redirection(session_.host.disk, session_.host.handles);
  if (const auto refusal = redirection.open(session_, line)) {
    if (builtin.notRun) builtin.notRun(session_, line.tail, *refusal);
    return line.command + " did not run (" + *refusal + ")";
  }
  session_.output = redirection.handles().output;
  session_.refusal.reset();
  builtin.run(session_, line.tail);
  session_.output = -1;
  if (session_.refusal) return line.command + " failed (" + *session_.refusal + ")";
  return std::nullopt;
}

// A batch file's redirections are ignored, as on DOS.
void Interpreter::startBatch(const CommandLine& line, const Program& program) {
  BatchCall call{program.hostPath, {line.command}};
  for (auto& word : splitWords(line.tail)) {
    if (call.parameters.size() > kLastParameter) break;
    call.parameters.push_back(std::move(word));
  }
  if (inBatch_) {
    chained_ = std::move(call);
  } else {
    runBatch(std::move(call));
  }
}

// The program gets the tail's words as its arguments, straight, never through
// a shell. A failed start is told on our own output, not the line's. After a
// failed copy, the unit's programs are not run: in a QUILD batch file that is
// the Hatch line, which would announce a file that did not arrive, or an
// older one of its name.
std::optional<std::string> Interpreter::startProgram(std::string_view text, const CommandLine& line,
                                                     const Program& program) {
  if (const std::string* source = session_.unit.failedCopy()) {
    session_.warn(std::string(text) + " not run: the copy of " + *source + " failed");
    return std::nullopt;
  }
  platform::ProgramResult ran;
  {
    Redirection redirection(session_.host.disk, session_.host.handles);
    if (const auto refusal = redirection.open(session_, line)) return line.command + " did not run (" + *refusal + ")";
    ran = session_.host.programs.runProgram(program.hostPath, splitWords(line.tail), session_.environment.entries(),
                                            redirection.handles());
  }
  if (ran.error != platform::DosError::None) {
    session_.refuse("Cannot run " + line.command);
    return line.command + " could not be started";
  }
  if (ran.signal != 0 || ran.exitCode != 0) session_.failed = true;
  if (ran.signal != 0) return line.command + " was ended by signal " + std::to_string(ran.signal);
  if (ran.exitCode != 0) return line.command + " ended with status " + std::to_string(ran.exitCode);
  return std::nullopt;
}

}  // namespace quild::command
