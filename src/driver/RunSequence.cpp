#include "driver/RunSequence.h"

#include "process/Termination.h"

namespace quild {

namespace {
constexpr Location at(std::uint16_t statement) { return {Module::Quild, statement}; }
}  // namespace

void RunSequence::printLine(const Text& text) {
  run_.console.printText(text);
  run_.console.endLine();
}

void RunSequence::printBanner() {
  printLine("");
  printLine("    QUILD Verion 1.01");
  printLine("    File Echo Utility for Opus 1.03a style");
  printLine("    file listings and Tick/Hatch 1.30");
  printLine("");
}

void RunSequence::execute() {
  checkBreak(run_, at(1));
  printBanner();
  checkBreak(run_, at(2));
  endRun();
}

}  // namespace quild
