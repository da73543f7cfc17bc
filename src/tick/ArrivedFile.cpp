/*
 * Narrows the inbound's names to those that may be the announced file, then opens them one after
 * the other and tests kind, Size and Crc, the cheap tests before the one that reads the whole
 * file. The first entry that passes ends the search and stays open for the caller; every other one
 * opened is closed here. What failed is only remembered until all candidates are seen, since a
 * later one may still be right. The TIC must have its file name and Crc set, as both are used
 * unchecked.
 */
#include "tick/ArrivedFile.h"

#include <algorithm>

#include "fileecho/Crc32.h"
#include "fileecho/HexDigits.h"
#include "fileecho/Reasons.h"
#include "platform/DosNames.h"
#include "tick/ArrivalNames.h"

namespace quild::tick {

using fileecho::BadTic;
using fileecho::quotedValue;

namespace {

// The entries that may be the file, the name itself first, then the
// renamed ones in order.
std::vector<std::string> candidates(const std::vector<std::string>& names, const fileecho::ReceivedTic& tic) {
  std::vector<std::string> found;
  for (const auto& name : names) {
    if (mayBeTheFile(name, *tic.file) || (tic.longName && mayBeTheFile(name, *tic.longName))) found.push_back(name);
  }
  // Shorter names come first and equal lengths go by their bytes, so GAME.ZIP.9 is tried before
  // GAME.ZIP.10, which plain text order would turn round.
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return found;
}

std::string crcText(std::uint32_t crc) { return fileecho::upperHex(crc, 8); }

}  // namespace

std::optional<std::uint32_t> fileCrc(platform::Handles& handles, int handle) {
  fileecho::Crc32 crc;
  std::vector<char> buffer(65536);
  for (std::uint64_t at = 0;;) {
    const platform::IoResult got = handles.readAt(handle, at, buffer);
    if (got.error != platform::DosError::None) return std::nullopt;
    // Only a read of zero bytes ends the file; a short read just moves `at` on by what came.
    if (got.count == 0) return crc.value();
    crc.update(std::string_view(buffer.data(), got.count));
    at += got.count;
  }
}

Arrival findArrival(platform::Folders& folders, platform::Handles& handles, int folder,
                    const std::vector<std::string>& names, const fileecho::ReceivedTic& tic) {
  std::optional<WrongArrival> wrong;
  bool partly = false;
  for (const auto& name : candidates(names, tic)) {
    const bool ownName = platform::sameIgnoringCase(name, *tic.file);
    const auto note = [&](std::string reason) {
      // Only the first fault of an entry with the TIC's own file name is kept. A GAME.ZIP.1 with
      // another Crc may belong to another TIC, so alone it leaves the answer at not yet.
      if (!wrong && ownName) wrong = WrongArrival{BadTic{std::move(reason)}, name};
    };
    platform::OpenResult file = folders.openEntry(folder, name);
    if (file.error == platform::DosError::FileNotFound) continue;  // gone meanwhile
    if (file.error == platform::DosError::AccessDenied && folders.entryKind(folder, name) != platform::FileKind::File) {
      note(quotedValue(name) + " in the inbound is no ordinary file");
      continue;
    }
    if (file.error != platform::DosError::None) {
      return Unreadable{"cannot read " + name + " (" + fileecho::reasonText(file.error) + ")"};
    }
    // With a Size of 1000, an entry of 600 bytes may still grow and is no fault, while one of 1200
    // is. Without a Size, a half-arrived file goes on to the Crc test.
    if (tic.size && file.size < *tic.size) {
      partly = true;
      handles.close(file.handle);
      continue;
    }
    if (tic.size && file.size != *tic.size) {
      note(quotedValue(name) + " has " + std::to_string(file.size) + " bytes, not the " + std::to_string(*tic.size) +
           " of the Size line");
      handles.close(file.handle);
      continue;
    }
    const auto crc = fileCrc(handles, file.handle);
    if (crc && *crc == *tic.crc) return Arrived{name, file};
    handles.close(file.handle);
    if (!crc) return Unreadable{"cannot read " + name};
    note(quotedValue(name) + " has the Crc " + crcText(*crc) + ", not the " + crcText(*tic.crc) + " of the Crc line");
  }
  // A partial entry outweighs a wrong one, so the TIC is not called bad while its file may still
  // be coming.
  if (partly) return NotYet{true};
  if (wrong) return *wrong;
  return NotYet{false};
}

}  // namespace quild::tick
