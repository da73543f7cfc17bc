#include "driver/Options.h"
#include "driver/RunSequence.h"
#include "platform/PosixHost.h"
#include "process/Termination.h"

int main(int argc, char** argv) {
  const quild::Options options = quild::readOptions(std::vector<std::string>(argv + 1, argv + argc));
  quild::platform::PosixHost host(options.tail, quild::platform::processEnvironment());
  switch (options.action) {
    case quild::Options::Action::Help:
      host.writeOutput(quild::helpText());
      return quild::kDone;
    case quild::Options::Action::Version:
      host.writeOutput(quild::versionText());
      return quild::kDone;
    case quild::Options::Action::Usage:
      host.writeError(quild::usageError(options.refused));
      return quild::kUsage;
    case quild::Options::Action::Run:
      break;
  }
  quild::RunContext run(host);
  return quild::runToEnd(run, [&] { quild::RunSequence(run, options.dryRun).execute(); });
}
