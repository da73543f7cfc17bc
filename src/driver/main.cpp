#include "driver/RunSequence.h"
#include "platform/PosixHost.h"
#include "process/Termination.h"

int main(int argc, char** argv) {
  quild::platform::PosixHost host(std::vector<std::string>(argv + 1, argv + argc), quild::platform::processEnvironment());
  quild::RunContext run(host);
  return quild::runToEnd(run, [&] { quild::RunSequence(run).execute(); });
}
