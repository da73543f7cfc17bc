#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/HostTypes.h"

namespace quild::test {

// The error numbers of the failure report with their messages.
inline constexpr struct {
  int number;
  std::string_view message;
} kExpectedMessages[] = {
    {5, "Illegal function call"},   {6, "Overflow"},
    {7, "Out of memory"},           {9, "Subscript out of range"},
    {13, "Type mismatch"},          {14, "Out of string space"},
    {24, "Device timeout"},         {25, "Device fault"},
    {27, "Out of paper"},           {52, "Bad file name or number"},
    {53, "File not found"},         {54, "Bad file mode"},
    {55, "File already open"},      {57, "Device I/O error"},
    {61, "Disk full"},              {62, "Input past end of file"},
    {64, "Bad file name"},          {67, "Too many files"},
    {68, "Device unavailable"},     {70, "Permission denied"},
    {71, "Disk not ready"},         {72, "Disk-media error"},
    {75, "Path/File access error"}, {76, "Path not found"},
};

inline std::string_view expectedMessage(int number) {
  for (const auto& row : kExpectedMessages) {
    if (row.number == number) return row.message;
  }
  return "Unprintable error";
}

// The columns of the table "Host errors" in docs/platform.md: the kinds of
// operation that meet a refusal of the host.
enum HostErrorColumn : std::size_t {
  kProbe,     // the check for the control file and the listing
  kRead,      // opening a file for reading
  kCreate,    // making the batch file
  kTransfer,  // reading, writing, closing
  kRecheck,   // the look at the batch file before it runs
  kFind,      // the search for the batch file to remove it
  kDelete,    // removing it
  kHold,      // taking hold of the batch file's folder
  kStart,     // starting the interpreter
  kColumns,
};

struct ExpectedHostError {
  platform::DosError error;
  std::string_view dosWouldSay;           // the row's name in the document
  std::array<int, kColumns> errorNumber;  // 0 where the run takes the refusal as an answer
};

// What a run must end with for each refusal of the host, written out as the
// document's table and apart from the program's own, so that a wrong entry
// in either shows.
inline constexpr ExpectedHostError kExpectedHostErrors[] = {
    //                                                                             Probe Read Create Transfer Recheck Find Delete Hold Start
    {platform::DosError::FileNotFound,     "file not found",                      {0,    53,  67,    75,      75,     53,  53,    76,  5}},
    {platform::DosError::PathNotFound,     "path not found",                      {0,    76,  76,    75,      75,     53,  53,    76,  5}},
    {platform::DosError::TooManyOpenFiles, "too many open files",                 {67,   53,  67,    75,      75,     53,  53,    67,  5}},
    {platform::DosError::AccessDenied,     "access denied",                       {75,   75,  75,    75,      75,     53,  75,    75,  5}},
    {platform::DosError::SharingViolation, "sharing violation",                   {70,   70,  70,    70,      75,     53,  53,    0,   5}},
    {platform::DosError::NoMemory,         "not enough memory",                   {7,    53,  67,    75,      75,     53,  53,    7,   7}},
    {platform::DosError::InvalidDrive,     "invalid drive",                       {0,    68,  68,    75,      75,     68,  53,    68,  5}},
    {platform::DosError::DirectoryFull,    "directory full",                      {75,   53,  67,    75,      75,     53,  53,    75,  5}},
    {platform::DosError::FileExists,       "file exists",                         {75,   53,  67,    75,      75,     53,  53,    75,  5}},
    {platform::DosError::Other,            "another refusal",                     {75,   53,  67,    75,      75,     53,  53,    75,  5}},
    {platform::DosError::WriteProtected,   "write-protected (device error)",      {70,   70,  70,    70,      70,     70,  70,    70,  5}},
    {platform::DosError::InvalidUnit,      "invalid unit (device error)",         {68,   68,  68,    68,      68,     68,  68,    68,  5}},
    {platform::DosError::DriveNotReady,    "drive not ready (device error)",      {71,   71,  71,    71,      71,     71,  71,    71,  5}},
    {platform::DosError::MediaUnknown,     "unknown media (device error)",        {72,   72,  72,    72,      72,     72,  72,    72,  5}},
    {platform::DosError::WriteFault,       "write fault (device error)",          {25,   25,  25,    25,      25,     25,  25,    25,  5}},
    {platform::DosError::OutOfPaper,       "printer out of paper (device error)", {27,   27,  27,    27,      27,     27,  27,    27,  5}},
    {platform::DosError::DeviceNotReady,   "device not ready (device error)",     {24,   24,  24,    24,      24,     24,  24,    24,  5}},
    {platform::DosError::GeneralFailure,   "general failure (device error)",      {57,   57,  57,    57,      57,     57,  57,    57,  5}},
};

// The error number a refusal must end the run with in this kind of
// operation; 0 where the run takes it as an answer.
inline int expectedHostError(platform::DosError error, HostErrorColumn column) {
  for (const ExpectedHostError& row : kExpectedHostErrors) {
    if (row.error == error) return row.errorNumber[column];
  }
  return -1;
}

}  // namespace quild::test
