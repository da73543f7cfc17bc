/*
 * Pins the text printed when a run ends in an error. The error number chooses the message, while
 * the statement that failed chooses the module name and the address. The first case checks the
 * form with a few numbers and both modules; the second fixes the number and goes through the
 * statements, so that each address is held to its exact value.
 */
#include "runtime/FailureReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quild {
namespace {

TEST(FailureReport, FormForBothModulesAndUnknownNumbers) {
  // The closing "$" ties the address to the end of the report: two groups of four upper-case hex
  // digits, then the line end.
  const auto address = ::testing::ContainsRegex(" at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$");
  const struct {
    std::uint8_t number;
    // Built from a statement of either module, so the table can mix QuildStatement and
    // ParserStatement.
    Location where;
    // Module names are padded to eight characters before " at address": QUILD is followed by four
    // blanks and PARSER by three. Numbers without a message, here 1 and 255, read "Unprintable
    // error".
    std::string start;
  } cases[] = {
      {76, QuildStatement::ProbeListing, "\r\nPath not found in line 0 of module QUILD    at address "},
      {9, ParserStatement::EmptyLine, "\r\nSubscript out of range in line 0 of module PARSER   at address "},
      {1, QuildStatement::ProbeListing, "\r\nUnprintable error in line 0 of module QUILD    at address "},
      {255, QuildStatement::ProbeListing, "\r\nUnprintable error in line 0 of module QUILD    at address "},
      {61, QuildStatement::ProbeListing, "\r\nDisk full in line 0 of module QUILD    at address "},
  };
  for (const auto& c : cases) {
    const std::string report = failureReport(c.number, c.where);
    EXPECT_EQ(report.substr(0, c.start.size()), c.start);
    EXPECT_THAT(report, address);
    // Nine characters of address, such as 1F3C:0047, and two of line end. The exact size rules out
    // anything else between the start and the address.
    EXPECT_EQ(report.size(), c.start.size() + 9 + 2);
  }
}

// Every statement of both modules, and the end of the report a failure in it
// gives: the same address every time, and no two statements alike.
TEST(FailureReport, AddressOfEveryStatement) {
  // The part before the colon goes with the module: 1F3C for QUILD and 2D4A for PARSER. Within a
  // group the offsets lie 17 hex apart, as in 0047, 005E, 0075. The list is not in address order:
  // HoldBatchFolder at 0144 comes next after EndRun at 012D, though it is listed much earlier. A
  // statement whose offset moves fails here.
  const struct {
    Location where;
    std::string end;
  } statements[] = {
      {QuildStatement::Banner, "QUILD    at address 1F3C:0047"},
      {QuildStatement::ReadControlFile, "QUILD    at address 1F3C:005E"},
      {QuildStatement::ProbeListing, "QUILD    at address 1F3C:0075"},
      {QuildStatement::HoldBatchFolder, "QUILD    at address 1F3C:0144"},
      {QuildStatement::CheckBoard, "QUILD    at address 1F3C:015B"},
      {QuildStatement::NoteUploads, "QUILD    at address 1F3C:0172"},
      {QuildStatement::CheckListingLine, "QUILD    at address 1F3C:0189"},
      {QuildStatement::OpenFiles, "QUILD    at address 1F3C:008C"},
      {QuildStatement::WriteHeaderLine, "QUILD    at address 1F3C:00A3"},
      {QuildStatement::ReadListingLine, "QUILD    at address 1F3C:00BA"},
      {QuildStatement::WriteLastLine, "QUILD    at address 1F3C:00D1"},
      {QuildStatement::CloseFiles, "QUILD    at address 1F3C:00E8"},
      {QuildStatement::RunBatchFile, "QUILD    at address 1F3C:00FF"},
      {QuildStatement::RemoveBatchFile, "QUILD    at address 1F3C:0116"},
      {QuildStatement::EndRun, "QUILD    at address 1F3C:012D"},
      {QuildStatement::NameControlFile, "QUILD    at address 1F3C:01FC"},
      {QuildStatement::ProbeControlFile, "QUILD    at address 1F3C:0213"},
      {QuildStatement::OpenControlFile, "QUILD    at address 1F3C:022A"},
      {QuildStatement::ReadControlLine, "QUILD    at address 1F3C:0241"},
      {QuildStatement::SkipComment, "QUILD    at address 1F3C:0258"},
      {QuildStatement::SkipOneWord, "QUILD    at address 1F3C:026F"},
      {QuildStatement::StoreSetting, "QUILD    at address 1F3C:0286"},
      {QuildStatement::CloseControlFile, "QUILD    at address 1F3C:029D"},
      {QuildStatement::SplitEntry, "QUILD    at address 1F3C:03C8"},
      {QuildStatement::CheckFileName, "QUILD    at address 1F3C:03DF"},
      {QuildStatement::Describe, "QUILD    at address 1F3C:03F6"},
      {QuildStatement::ShowEntry, "QUILD    at address 1F3C:040D"},
      {QuildStatement::WriteCopyLine, "QUILD    at address 1F3C:0424"},
      {QuildStatement::WriteHatchLine, "QUILD    at address 1F3C:043B"},
      {QuildStatement::WriteDeleteLine, "QUILD    at address 1F3C:0452"},
      {ParserStatement::TakeLine, "PARSER   at address 2D4A:0027"},
      {ParserStatement::OpenSlot, "PARSER   at address 2D4A:003E"},
      {ParserStatement::EmptyLine, "PARSER   at address 2D4A:0055"},
  };
  // Each report uses the same error number, so two can be equal only when module and address are
  // equal.
  std::set<std::string> seen;
  for (const auto& s : statements) {
    const std::string report = failureReport(76, s.where);
    EXPECT_EQ(report, "\r\nPath not found in line 0 of module " + s.end + "\r\n");
    // A second call must not differ from the first: the address depends on the statement, not on
    // earlier reports.
    EXPECT_EQ(failureReport(76, s.where), report);
    // insert gives false in second when the report was already there, which names the later of two
    // statements that share an address.
    EXPECT_TRUE(seen.insert(report).second) << s.end << " is the address of another statement";
  }
}

}  // namespace
}  // namespace quild
