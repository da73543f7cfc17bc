/*
 * Holds three accounts of the same errors against each other: the runtime's tables, the expected
 * tables of the test support header, and the table in docs/platform.md. The expected tables stand
 * in the middle, as both the code and the document are compared with them. A change to an error
 * therefore has to be made in all three places before these cases pass.
 */
#include "runtime/ErrorTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ExpectedHostErrors.h"

namespace quild {
namespace {

using test::kExpectedHostErrors;

TEST(ErrorTable, NumbersAndMessages) {
  // The numbers are part of the behaviour, as they pick the message, so each enumerator is pinned
  // to its value.
  const struct {
    Error error;
    int number;
  } errors[] = {
      {Error::IllegalFunctionCall, 5}, {Error::Overflow, 6},         {Error::OutOfMemory, 7},
      {Error::SubscriptOutOfRange, 9}, {Error::TypeMismatch, 13},    {Error::OutOfStringSpace, 14},
      {Error::DeviceTimeout, 24},      {Error::DeviceFault, 25},     {Error::OutOfPaper, 27},
      {Error::BadFileNameOrNumber, 52}, {Error::FileNotFound, 53},   {Error::BadFileMode, 54},
      {Error::FileAlreadyOpen, 55},    {Error::DeviceIoError, 57},   {Error::DiskFull, 61},
      {Error::InputPastEndOfFile, 62}, {Error::BadFileName, 64},     {Error::TooManyFiles, 67},
      {Error::DeviceUnavailable, 68},  {Error::PermissionDenied, 70}, {Error::DiskNotReady, 71},
      {Error::DiskMediaError, 72},     {Error::PathFileAccessError, 75}, {Error::PathNotFound, 76},
  };
  for (const auto& e : errors) EXPECT_EQ(static_cast<int>(e.error), e.number);
  // Every number has the message it should, those without one included.
  for (int number = 0; number <= 255; ++number) {
    // The numbers without a message count too: expectedMessage gives the text for them as well.
    EXPECT_EQ(messageFor(static_cast<std::uint8_t>(number)), test::expectedMessage(number)) << number;
  }
  // The loops above would not notice an entry missing from the list, so the lengths of the list,
  // the expected messages and the runtime's table must agree.
  EXPECT_EQ(std::size(errors), std::size(test::kExpectedMessages));
  EXPECT_EQ(std::size(kErrorMessages), std::size(test::kExpectedMessages));
}

// The columns of the document's table, and the operation of the code that
// each one stands for.
constexpr struct {
  // Used as the index into a row's errorNumber.
  test::HostErrorColumn column;
  Operation operation;
} kColumns[] = {
    {test::kProbe, Operation::Probe},       {test::kRead, Operation::Read},     {test::kCreate, Operation::Create},
    {test::kTransfer, Operation::Transfer}, {test::kRecheck, Operation::Recheck}, {test::kFind, Operation::Find},
    {test::kDelete, Operation::Delete},     {test::kHold, Operation::Hold},     {test::kStart, Operation::Start},
};

TEST(ErrorTable, EveryRefusalInEveryKindOfOperation) {
  // The loops walk only the expected side; equal sizes make sure that no operation or row of the
  // runtime's table goes unchecked.
  ASSERT_EQ(std::size(kColumns), kOperations);
  ASSERT_EQ(std::size(kExpectedHostErrors), std::size(kHostErrors));
  for (const auto& row : kExpectedHostErrors) {
    for (const auto& [column, operation] : kColumns) {
      const std::optional<Error> failure = failureFor(operation, row.error);
      // An error number of 0 in the table means that the operation does not fail.
      EXPECT_EQ(failure ? static_cast<int>(*failure) : 0, row.errorNumber[column])
          << row.dosWouldSay << ", column " << column;
    }
  }
  for (const auto& [column, operation] : kColumns) {
    EXPECT_FALSE(failureFor(operation, platform::DosError::None)) << "no refusal, column " << column;
  }
}

// Splits a table line into trimmed cells: "| a | b |" gives "a" and "b". The line must not be
// empty, as substr(1) drops its first bar. The closing bar adds no cell, because getline finds
// nothing after it.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream row(line.substr(1));
  for (std::string cell; std::getline(row, cell, '|');) {
    const auto first = cell.find_first_not_of(' ');
    const auto last = cell.find_last_not_of(' ');
    // A cell of blanks alone has no first character to cut from, so it is kept as an empty cell
    // and the later ones hold their places.
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The rows of the table that follows the heading "### Host errors".
std::vector<std::vector<std::string>> documentedHostErrors() {
  // If the document cannot be opened, each getline fails and the result is empty, which the row
  // count in DocumentSaysTheSame then reports.
  std::ifstream document(std::string(QUILD_SOURCE_DIR) + "/docs/platform.md");
  std::string line;
  while (std::getline(document, line) && line != "### Host errors") {
  }
  while (std::getline(document, line) && line.rfind("| Linux error |", 0) != 0) {
  }
  // This line starts with a bar too and would otherwise be taken for the first row.
  std::getline(document, line);  // the line under the heads
  std::vector<std::vector<std::string>> rows;
  while (std::getline(document, line) && line.rfind("|", 0) == 0) rows.push_back(cellsOf(line));
  return rows;
}

TEST(ErrorTable, DocumentSaysTheSame) {
  const auto rows = documentedHostErrors();
  ASSERT_EQ(rows.size(), std::size(kExpectedHostErrors));
  // Rows are matched by position, so the document must keep the order of the expected table.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& expected = kExpectedHostErrors[i];
    // Two cells of names come before the numbers, so the number for a column stands at 2 + column.
    // The assertion also guards the indexing below.
    ASSERT_EQ(rows[i].size(), 2 + test::kColumns) << expected.dosWouldSay;
    EXPECT_EQ(rows[i][1], expected.dosWouldSay);
    for (std::size_t column = 0; column < test::kColumns; ++column) {
      const int number = expected.errorNumber[column];
      EXPECT_EQ(rows[i][2 + column], number == 0 ? "—" : std::to_string(number))
          << expected.dosWouldSay << ", column " << column;
    }
  }
}

}  // namespace
}  // namespace quild
