/*
 * Starts quild: reads the options, sets up the host, and either answers at once or carries out a
 * run. Help, version and usage errors return before a RunContext exists. Otherwise RunSequence
 * does the work inside runToEnd, whose result becomes the exit status.
 */
#include <exception>
#include <new>

#include "cli/ProgramTexts.h"
#include "driver/Options.h"
#include "driver/RunSequence.h"
#include "platform/PosixHost.h"
#include "platform/ProcessStart.h"
#include "runtime/FailureReport.h"
#include "runtime/Termination.h"

int main(int argc, char** argv) {
  // argv + 1 skips the program's own name.
  const quild::Options options = quild::readOptions(std::vector<std::string>(argv + 1, argv + argc));
  const std::vector<std::string> environment = quild::platform::processEnvironment();
  quild::platform::PosixHost host(environment);
  switch (options.reading.request) {
    case quild::cli::Request::Help:
      host.terminal.writeOutput(quild::helpText());
      return quild::kDone;
    case quild::cli::Request::Version:
      host.terminal.writeOutput(quild::cli::versionLine("quild") + "\n");
      return quild::kDone;
    case quild::cli::Request::Usage:
      host.terminal.writeError(
          quild::cli::usageError("quild", quild::cli::unrecognizedOption(options.reading.refused)));
      return quild::kUsage;
    case quild::cli::Request::Run:
      break;
  }
  // What escapes the run (while it is being set up, as a screen too large
  // for memory) ends it here, after the terminal is back as it was.
  try {
    quild::RunContext run(
        {host.disk, host.handles, host.terminal, host.keys, host.programs, host.signals, host.spooling, host.clock},
                          options.tail, environment);
    // --check is tested first, so together with --dry-run it wins and no batch file is written.
    const quild::RunMode mode =
        options.check ? quild::RunMode::Check : options.dryRun ? quild::RunMode::DryRun : quild::RunMode::Run;
    return quild::runToEnd(run, [&] { quild::RunSequence(run, mode).execute(); });
  } catch (const std::bad_alloc&) {
    // The keyboard is released before the report is written, so that the message reaches a
    // terminal already restored.
    host.keys.releaseKeyboard();
    host.terminal.writeOutput(quild::failureReport(static_cast<std::uint8_t>(quild::Error::OutOfMemory), {}));
  } catch (const std::exception& failure) {
    host.keys.releaseKeyboard();
    host.terminal.writeError(std::string("quild: ") + failure.what() + "\n");
  }
  // Reached only from the two handlers above; the try block itself returns.
  return quild::kStopped;
}
