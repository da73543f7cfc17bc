#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/HostTypes.h"

namespace quild {

// The errors a run can end with, one row each: the name in the code, the
// number and the message the failure report shows. The enum and the messages
// are both made from these rows, so a number is written once.
#define QUILD_ERRORS(row)                                   \
  row(IllegalFunctionCall, 5, "Illegal function call")      \
  row(Overflow, 6, "Overflow")                              \
  row(OutOfMemory, 7, "Out of memory")                      \
  row(SubscriptOutOfRange, 9, "Subscript out of range")     \
  row(TypeMismatch, 13, "Type mismatch")                    \
  row(OutOfStringSpace, 14, "Out of string space")          \
  row(DeviceTimeout, 24, "Device timeout")                  \
  row(DeviceFault, 25, "Device fault")                      \
  row(OutOfPaper, 27, "Out of paper")                       \
  row(BadFileNameOrNumber, 52, "Bad file name or number")   \
  row(FileNotFound, 53, "File not found")                   \
  row(BadFileMode, 54, "Bad file mode")                     \
  row(FileAlreadyOpen, 55, "File already open")             \
  row(DeviceIoError, 57, "Device I/O error")                \
  row(DiskFull, 61, "Disk full")                            \
  row(InputPastEndOfFile, 62, "Input past end of file")     \
  row(BadFileName, 64, "Bad file name")                     \
  row(TooManyFiles, 67, "Too many files")                   \
  row(DeviceUnavailable, 68, "Device unavailable")          \
  row(PermissionDenied, 70, "Permission denied")            \
  row(DiskNotReady, 71, "Disk not ready")                   \
  row(DiskMediaError, 72, "Disk-media error")               \
  row(PathFileAccessError, 75, "Path/File access error")    \
  row(PathNotFound, 76, "Path not found")

#define QUILD_ERROR_ENUMERATOR(name, number, message) name = number,
enum class Error : std::uint8_t { QUILD_ERRORS(QUILD_ERROR_ENUMERATOR) };
#undef QUILD_ERROR_ENUMERATOR

struct ErrorMessage {
  Error error;
  std::string_view message;
};

#define QUILD_ERROR_MESSAGE(name, number, message) ErrorMessage{Error::name, message},
inline constexpr std::array kErrorMessages{QUILD_ERRORS(QUILD_ERROR_MESSAGE)};
#undef QUILD_ERROR_MESSAGE
#undef QUILD_ERRORS

// The message for an error number; "Unprintable error" for one without.
constexpr std::string_view messageFor(std::uint8_t number) {
  for (const ErrorMessage& row : kErrorMessages) {
    if (static_cast<std::uint8_t>(row.error) == number) return row.message;
  }
  return "Unprintable error";
}

// The kinds of operation that meet refusals of the host: one column each of
// the table below.
enum class Operation : std::uint8_t {
  Probe,     // the check whether the control file or the listing is there
  Read,      // opening a file for reading
  Create,    // making a file to write
  Transfer,  // reading, writing or closing an open file
  Recheck,   // the look at the batch file just before it runs
  Find,      // the search for the files to remove
  Delete,    // removing one of them
  Hold,      // taking hold of the batch file's folder
  Start,     // starting the interpreter
};
inline constexpr std::size_t kOperations = static_cast<std::size_t>(Operation::Start) + 1;

// One cell of the table: the error that the run ends with, or none where the
// operation takes the refusal as its answer (no file there; another run holds
// the folder). Written as the error's number; a number that is not in the
// table of errors above does not build.
class ErrorCell {
 public:
  constexpr ErrorCell() = default;
  consteval ErrorCell(int number) : error_(errorNumbered(number)) {}

  constexpr std::optional<Error> error() const { return error_; }

 private:
  static consteval Error errorNumbered(int number) {
    for (const ErrorMessage& row : kErrorMessages) {
      if (static_cast<int>(row.error) == number) return row.error;
    }
    throw "no error has this number";
  }

  std::optional<Error> error_;
};

struct HostErrorRow {
  platform::DosError error;
  std::array<ErrorCell, kOperations> cells;
};

// What each refusal of the host ends the run with, by the kind of operation
// that met it: one row per host error, in the order of DosError, one column
// per kind of operation, as the table "Host errors" in docs/platform.md. The
// device errors end every file operation alike.
inline constexpr ErrorCell kAnswer{};
inline constexpr auto kHostErrors = [] {
  using enum platform::DosError;
  return std::to_array<HostErrorRow>({
      //                  Probe    Read Create Transfer Recheck Find Delete Hold     Start
      {FileNotFound,     {kAnswer, 53,  67,    75,      75,     53,  53,    76,      5}},
      {PathNotFound,     {kAnswer, 76,  76,    75,      75,     53,  53,    76,      5}},
      {TooManyOpenFiles, {67,      53,  67,    75,      75,     53,  53,    67,      5}},
      {AccessDenied,     {75,      75,  75,    75,      75,     53,  75,    75,      5}},
      {SharingViolation, {70,      70,  70,    70,      75,     53,  53,    kAnswer, 5}},
      {NoMemory,         {7,       53,  67,    75,      75,     53,  53,    7,       7}},
      {InvalidDrive,     {kAnswer, 68,  68,    75,      75,     68,  53,    68,      5}},
      {DirectoryFull,    {75,      53,  67,    75,      75,     53,  53,    75,      5}},
      {FileExists,       {75,      53,  67,    75,      75,     53,  53,    75,      5}},
      {Other,            {75,      53,  67,    75,      75,     53,  53,    75,      5}},
      {WriteProtected,   {70,      70,  70,    70,      70,     70,  70,    70,      5}},
      {InvalidUnit,      {68,      68,  68,    68,      68,     68,  68,    68,      5}},
      {DriveNotReady,    {71,      71,  71,    71,      71,     71,  71,    71,      5}},
      {MediaUnknown,     {72,      72,  72,    72,      72,     72,  72,    72,      5}},
      {WriteFault,       {25,      25,  25,    25,      25,     25,  25,    25,      5}},
      {OutOfPaper,       {27,      27,  27,    27,      27,     27,  27,    27,      5}},
      {DeviceNotReady,   {24,      24,  24,    24,      24,     24,  24,    24,      5}},
      {GeneralFailure,   {57,      57,  57,    57,      57,     57,  57,    57,      5}},
  });
}();

// Each host error finds its row by its value: the rows follow DosError from
// the first refusal to the last.
constexpr bool rowsInOrder() {
  for (std::size_t row = 0; row < std::size(kHostErrors); ++row) {
    if (static_cast<std::size_t>(kHostErrors[row].error) != row + 1) return false;
  }
  return kHostErrors[std::size(kHostErrors) - 1].error == platform::DosError::GeneralFailure;
}
static_assert(rowsInOrder());

// What a refusal of the host ends the run with in an operation of this kind;
// none for no refusal, and where the operation takes it as its answer.
constexpr std::optional<Error> failureFor(Operation operation, platform::DosError error) {
  if (error == platform::DosError::None) return std::nullopt;
  return kHostErrors[static_cast<std::size_t>(error) - 1].cells[static_cast<std::size_t>(operation)].error();
}

// Whether every refusal ends the run in an operation of this kind.
constexpr bool failsOnEveryRefusal(Operation operation) {
  for (const HostErrorRow& row : kHostErrors) {
    if (!row.cells[static_cast<std::size_t>(operation)].error()) return false;
  }
  return true;
}

}  // namespace quild
