#include "runtime/FailureReport.h"

#include <cstdio>

#include "runtime/ErrorTable.h"

namespace quild {

namespace {

// Each module's code lies in a segment of its own; each statement at an
// offset of its own, so the same failure always names the same address.
struct ModuleRecord {
  const char* nameField;
  std::uint16_t segment;
  std::uint16_t firstStatement;
};

ModuleRecord recordOf(Module module) {
  return module == Module::Parser ? ModuleRecord{"PARSER  ", 0x2D4A, 0x0010} : ModuleRecord{"QUILD   ", 0x1F3C, 0x0030};
}

}  // namespace

std::string failureReport(std::uint8_t number, Location where) {
  const ModuleRecord record = recordOf(where.module());
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", record.segment,
                static_cast<unsigned>((record.firstStatement + where.statement() * 0x17u) & 0xFFFFu));
  std::string report = "\r\n";
  report += messageFor(number);
  report += " in line 0 of module ";
  report += record.nameField;
  report += " at address ";
  report += address;
  report += "\r\n";
  return report;
}

}  // namespace quild
