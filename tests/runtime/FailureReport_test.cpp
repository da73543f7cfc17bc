#include "runtime/FailureReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quild {
namespace {

TEST(FailureReport, FormForBothModulesAndUnknownNumbers) {
  const auto address = ::testing::ContainsRegex(" at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$");
  const struct {
    std::uint8_t number;
    Module module;
    std::string start;
  } cases[] = {
      {76, Module::Quild, "\r\nPath not found in line 0 of module QUILD    at address "},
      {9, Module::Parser, "\r\nSubscript out of range in line 0 of module PARSER   at address "},
      {1, Module::Quild, "\r\nUnprintable error in line 0 of module QUILD    at address "},
      {255, Module::Quild, "\r\nUnprintable error in line 0 of module QUILD    at address "},
      {61, Module::Quild, "\r\nDisk full in line 0 of module QUILD    at address "},
  };
  for (const auto& c : cases) {
    const std::string report = failureReport(c.number, {c.module, 3});
    EXPECT_EQ(report.substr(0, c.start.size()), c.start);
    EXPECT_THAT(report, address);
    EXPECT_EQ(report.size(), c.start.size() + 9 + 2);
  }
}

TEST(FailureReport, AddressDependsOnlyOnModuleAndStatement) {
  EXPECT_EQ(failureReport(5, {Module::Quild, 4}), failureReport(5, {Module::Quild, 4}));
  EXPECT_NE(failureReport(5, {Module::Quild, 4}), failureReport(5, {Module::Quild, 5}));
  EXPECT_NE(failureReport(5, {Module::Quild, 4}).substr(60), failureReport(5, {Module::Parser, 4}).substr(61));
}

}  // namespace
}  // namespace quild
