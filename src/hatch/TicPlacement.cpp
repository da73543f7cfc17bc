#include "hatch/TicPlacement.h"

#include <array>
#include <cstdint>

#include "hatch/BusyWait.h"
#include "hatch/CompleteFile.h"
#include "hatch/Reasons.h"
#include "hatch/SerialFile.h"
#include "hatch/TicName.h"

namespace quild::hatch {

namespace {

using platform::DosError;

// How many names in a row may be taken before the folder counts as full.
constexpr int kNameTries = 256;

constexpr std::uint32_t kSerialMask = 0xFFFFFFu;

Problem refused(std::string what, DosError error) { return {std::move(what) + " (" + reasonText(error) + ")"}; }

std::string inFolder(const std::string& folder, std::string_view name) { return folder + '/' + std::string(name); }

// The serial that the serial file open as `handle` holds. A new, empty one
// starts from the clock, so that a folder whose serial file was lost does not
// start again from the names it had.
Result<std::uint32_t> storedSerial(const QueueRoles& host, int handle, const std::string& serialPath) {
  std::array<char, 16> bytes{};
  const platform::IoResult got = host.handles.readAt(handle, 0, bytes);
  if (got.error != DosError::None) return refused("cannot read the TIC serial from " + serialPath, got.error);
  if (got.count == 0) return static_cast<std::uint32_t>(host.clock.unixTime()) & kSerialMask;
  if (const auto serial = parseSerialFile(std::string_view(bytes.data(), got.count))) return *serial;
  return Problem{serialPath + " holds no TIC serial (six hex digits and a line feed)"};
}

// Names `tic` after the first serial from `serial` on whose name is free in
// `folder`: that serial.
Result<std::uint32_t> nameAfterSerial(platform::Spooling& spooling, const std::string& folder, int tic,
                                      std::uint32_t serial) {
  for (int tried = 0; tried < kNameTries; ++tried, serial = nextTicSerial(serial)) {
    const std::string path = inFolder(folder, ticName(serial));
    const DosError error = spooling.nameFile(tic, path);
    if (error == DosError::None) return serial;
    if (error != DosError::FileExists) return refused("cannot name the TIC file " + path, error);
  }
  return Problem{"no free TIC name in " + folder + " (" + std::to_string(kNameTries) + " in a row are taken)"};
}

// Names `tic` while the serial file is open (and locked) as `serialFile`,
// and moves the serial on.
Result<std::string> takeName(const QueueRoles& host, const std::string& folder, int tic, int serialFile,
                             const std::string& serialPath) {
  const auto stored = storedSerial(host, serialFile, serialPath);
  if (const auto* problem = std::get_if<Problem>(&stored)) return *problem;
  const auto used = nameAfterSerial(host.spooling, folder, tic, std::get<std::uint32_t>(stored));
  if (const auto* problem = std::get_if<Problem>(&used)) return *problem;
  const std::string path = inFolder(folder, ticName(std::get<std::uint32_t>(used)));
  // The text keeps its length: written from the file's start, the next
  // serial takes the place of the old one.
  const std::string next = serialFileText(nextTicSerial(std::get<std::uint32_t>(used)));
  const platform::IoResult put = host.handles.write(serialFile, next);
  if (put.error != DosError::None || put.count != next.size()) {
    host.disk.remove(path);
    return refused("cannot keep the TIC serial in " + serialPath,
                   put.error == DosError::None ? DosError::DirectoryFull : put.error);
  }
  return path;
}

// Names the unnamed file `tic` in `folder` under the serial file's lock.
Result<std::string> nameTic(const QueueRoles& host, const std::string& folder, int tic) {
  const std::string serialPath = inFolder(folder, kSerialFileName);
  platform::OpenResult serialFile;
  const DosError locked = retryWhileBusy(host.clock, host.signals, DosError::SharingViolation, [&] {
    serialFile = host.spooling.openLocked(serialPath);
    return serialFile.error;
  });
  if (locked != DosError::None) return refused("cannot take a TIC serial from " + serialPath, locked);
  Result<std::string> named = takeName(host, folder, tic, serialFile.handle, serialPath);
  host.handles.close(serialFile.handle);
  return named;
}

}  // namespace

Result<std::string> placeTic(const QueueRoles& host, const std::string& folder, std::string_view text) {
  const auto written = writeUnnamed(host, folder, text, "a TIC file");
  if (const auto* problem = std::get_if<Problem>(&written)) return *problem;
  const int tic = std::get<int>(written);
  Result<std::string> named = nameTic(host, folder, tic);
  if (std::holds_alternative<Problem>(named)) {
    host.spooling.discardUnnamed(tic);
  } else {
    host.handles.close(tic);
  }
  return named;
}

}  // namespace quild::hatch
