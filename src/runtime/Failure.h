#pragma once

#include <cstdint>

namespace quild {

// Error numbers of the failure report; the numbers are the ones users see.
enum class Error : std::uint8_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

// Thrown to stop the run; the top of the program turns it into the failure
// report. Nothing below the top catches it: a failure is never recovered from.
struct Failure {
  std::uint8_t number;
};

[[noreturn]] inline void raise(Error error) {
  throw Failure{static_cast<std::uint8_t>(error)};
}

}  // namespace quild
