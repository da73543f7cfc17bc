/*
 * Starts the command interpreter and turns what happened into an exit status. Help, version and
 * usage errors are answered first, before signals are held or a session exists. Then one command
 * line or standard input is run on a session that borrows the host's parts, so the host has to
 * outlive it.
 */
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/JoinedArguments.h"
#include "cli/ProgramTexts.h"
#include "command/Interpreter.h"
#include "command/Options.h"
#include "command/Session.h"
#include "platform/DosNames.h"
#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"

namespace {

// "/C TEXT..." runs one command line, its words joined with single blanks;
// anything else reads command lines from standard input.
std::optional<std::string> commandText(const std::vector<std::string>& arguments) {
  if (arguments.empty() || !quild::platform::sameIgnoringCase(arguments.front(), "/C")) return std::nullopt;
  // Drops the "/C" itself, which is matched in either case.
  return quild::cli::joinedArguments(std::span(arguments).subspan(1));
}

}  // namespace

int main(int argc, char** argv) {
  namespace command = quild::command;
  const command::Options options = command::readOptions(std::vector<std::string>(argv + 1, argv + argc));
  const std::vector<std::string> environment = quild::platform::processEnvironment();
  quild::platform::PosixHost host(environment);
  switch (options.reading.request) {
    case quild::cli::Request::Help:
      host.terminal.writeOutput(command::helpText());
      return 0;
    case quild::cli::Request::Version:
      host.terminal.writeOutput(quild::cli::versionLine("quild-command") + "\n");
      return 0;
    case quild::cli::Request::Usage:
      host.terminal.writeError(
          quild::cli::usageError("quild-command", quild::cli::unrecognizedOption(options.reading.refused)));
      return 2;
    case quild::cli::Request::Run:
      break;
  }
  // SIGINT, SIGTERM and SIGHUP end the command in progress, and no further
  // line runs: they are held for the whole run.
  host.signals.holdEndingSignals(quild::platform::Held::StopSignals);
  command::Session session({host.disk, host.handles, host.terminal, host.keys, host.programs, host.signals},
                           environment);
  try {
    command::Interpreter interpreter(session);
    if (const auto text = commandText(options.words)) {
      interpreter.runCommand(*text);
    } else {
      interpreter.runInput();
    }
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is also a std::exception, so its handler has to stand before the general one.
    host.terminal.writeError("quild-command: out of memory; no further line ran\n");
    return 1;
  } catch (const std::exception& failure) {
    host.terminal.writeError(std::string("quild-command: ") + failure.what() + "; no further line ran\n");
    return 1;
  }
  // Looked at before the failed flag, so a stop by signal decides the status even when a command
  // had failed. It follows the shells' custom: SIGTERM, 15, gives 143.
  if (const int signal = host.signals.heldSignal(); signal != 0) {
    host.terminal.writeError("quild-command: stopped by signal " + std::to_string(signal) + "; no further line ran\n");
    return 128 + signal;
  }
  // Any failure during the run leaves the flag set, so a later command that succeeds does not
  // bring the status back to 0.
  return session.failed ? 1 : 0;
}
