/*
 * Puts TIC files into the TIC folder under names that runs sharing the serial file cannot hand out
 * twice. A hold locks the serial file, reads the next serial from it and names from there on;
 * placeTic writes each TIC without a name first and then has the hold name it. The folders are
 * listed at the first naming, and the hold adds its own names to those lists. The serial moves on
 * in memory only until `keep` stores it, so a run that ends before that leaves the stored one as
 * it was.
 */
#include "fileecho/TicPlacement.h"

#include <array>
#include <utility>

#include "fileecho/BusyWait.h"
#include "fileecho/CompleteFile.h"
#include "fileecho/PendingRecord.h"
#include "fileecho/Reasons.h"
#include "fileecho/SerialFile.h"
#include "fileecho/TicName.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

// How many names in a row may be taken before the folder counts as full.
constexpr int kNameTries = 256;

constexpr std::uint32_t kSerialMask = 0xFFFFFFu;

Problem refused(std::string what, DosError error) { return {std::move(what) + " (" + reasonText(error) + ")"}; }

std::string serialPath(const SpoolFolders& spool) { return spool.tics->path + '/' + std::string(kSerialFileName); }

// The serial that the serial file open as `handle` holds; nothing for a new,
// empty one.
Result<std::optional<std::uint32_t>> storedSerial(const QueueRoles& host, const SpoolFolders& spool, int handle) {
  // Room for more than the seven bytes of a good serial file, so that surplus bytes reach the
  // parser too.
  std::array<char, 16> bytes{};
  const platform::IoResult got = host.handles.readAt(handle, 0, bytes);
  if (got.error != DosError::None) return refused("cannot read the TIC serial from " + serialPath(spool), got.error);
  // An empty file is no failure: the Result is good and holds no serial, which `take` tells apart
  // from content it cannot read.
  if (got.count == 0) return std::optional<std::uint32_t>();
  if (const auto serial = parseSerialFile(std::string_view(bytes.data(), got.count))) return serial;
  return Problem{serialPath(spool) + " holds no TIC serial (six hex digits and a line feed)"};
}

}  // namespace

Result<TicSerial> TicSerial::take(const QueueRoles& host, const SpoolFolders& spool, bool once) {
  platform::OpenResult serialFile;
  const auto attempt = [&] {
    serialFile = host.spooling.openLocked(*spool.tics, std::string(kSerialFileName), spool.sharing);
    return serialFile.error;
  };
  // Only a sharing violation is worth another try; a different error ends the wait at once.
  const DosError locked =
      once ? attempt() : retryWhileBusy(host.clock, host.signals, DosError::SharingViolation, attempt);
  if (locked != DosError::None) return refused("cannot take a TIC serial from " + serialPath(spool), locked);
  const auto stored = storedSerial(host, spool, serialFile.handle);
  if (const auto* problem = std::get_if<Problem>(&stored)) {
    // No TicSerial owns the handle yet, so it is closed by hand here; from the return at the end
    // on, the destructor does it.
    host.handles.close(serialFile.handle);
    return *problem;
  }
  // A new serial file starts from the clock, so that a folder whose serial
  // file was lost does not start again from the names it had.
  const std::optional<std::uint32_t> serial = std::get<std::optional<std::uint32_t>>(stored);
  // The low 24 bits of the clock make the first serial: 1766526600 is 0x694B0E88, which gives
  // 4B0E88.
  const std::uint32_t next = serial.value_or(static_cast<std::uint32_t>(host.clock.unixTime()) & kSerialMask);
  return TicSerial(host, spool, serialFile.handle, next, !serial);
}

// Counts how far `serial` lies ahead of the stored one, going round at 24 bits. With FFFFFE
// stored, 000001 is 3 ahead and so unkept, while FFFFFD comes out as FFFFFF, past the half range
// of 800000, and so counts as kept. While the hold is fresh there is no stored serial to measure
// from, and the answer is yes for every serial.
bool TicSerial::unkept(std::uint32_t serial) const {
  // The serials a run hands out follow the stored one; those of the deferred
  // records of runs that kept theirs lie behind it, within half the range.
  return fresh_ || ((serial - stored_) & kSerialMask) < (kSerialMask + 1) / 2;
}

// The handle is taken out of `other`, so that only one destructor closes it. The folder lists are
// not carried over: `read_` starts as false here, and the first naming reads them anew.
TicSerial::TicSerial(TicSerial&& other) noexcept
    : host_(other.host_),
      spool_(other.spool_),
      handle_(std::exchange(other.handle_, -1)),
      next_(other.next_),
      stored_(other.stored_),
      fresh_(other.fresh_) {}

TicSerial::~TicSerial() {
  if (handle_ >= 0) host_.handles.close(handle_);
}

std::optional<Problem> TicSerial::readFolders() {
  for (const auto& [folder, names] : {std::pair{&spool_.tics, &tics_}, std::pair{&spool_.spool, &spools_}}) {
    // A folder that is not open adds no names.
    if (!folder->isOpen()) continue;
    const platform::FolderListing listed = host_.spooling.listFolder(**folder);
    if (listed.error != DosError::None) return refused("cannot look into " + (*folder)->path, listed.error);
    for (const auto& [name, kind] : listed.entries) names->addListed(name);
  }
  // Set only when both lists are complete, so that after a failure the next naming reads the
  // folders again.
  read_ = true;
  return std::nullopt;
}

bool TicSerial::free(const std::string& base) const {
  return tics_.spellingsOf(base + ".TIC").empty() && tics_.spellingsOf(pendingRecordEntry(base)).empty() &&
         spools_.spellingsOf(base).empty();
}

Result<std::pair<std::string, OpenFolder>> TicSerial::name(int tic) {
  if (!read_) {
    if (auto problem = readFolders()) return *std::move(problem);
  }
  // A copy, because `next_` moves only when a TIC has got its name; a failed call leaves it where
  // it was.
  std::uint32_t serial = next_;
  for (int tried = 0; tried < kNameTries; ++tried, serial = nextTicSerial(serial)) {
    const std::string base = ticBase(serial);
    if (!free(base)) continue;
    // The spool folder first: made in one step, it claims the serial, and
    // goes again as easily should the TIC's name be taken.
    platform::SpoolFolder made = host_.spooling.makeFolder(*spool_.spool, base, spool_.sharing);
    // Noted whatever the outcome: the name is there now, or it was there and the listing missed
    // it. Either way this hold does not try it again.
    spools_.add(base);
    if (made.error == DosError::FileExists) continue;
    if (made.error != DosError::None) {
      return refused("cannot make the spool folder " + spool_.spool->path + '/' + base, made.error);
    }
    OpenFolder folder(host_.handles, std::move(made));
    const DosError named = host_.spooling.nameFile(tic, *spool_.tics, ticName(serial));
    tics_.add(ticName(serial));
    if (named == DosError::None) {
      next_ = nextTicSerial(serial);
      return std::pair{base, std::move(folder)};
    }
    // The text is made before the folder is removed, because a failed removal is added to it.
    Problem problem = refused("cannot name the TIC file " + spool_.tics->path + '/' + ticName(serial), named);
    const DosError removed = host_.spooling.removeFolder(*spool_.spool, base);
    if (removed != DosError::None) {
      problem.text += "; the spool folder " + spool_.spool->path + '/' + base + " stays (" + reasonText(removed) + ")";
    }
    // Only a TIC name that is taken, with the spool folder gone again, leads on to the next
    // serial. After another error a new serial would not help, and a folder that stays must be
    // reported.
    if (named != DosError::FileExists || removed != DosError::None) return problem;
  }
  return Problem{"no free TIC name in " + spool_.tics->path + " (" + std::to_string(kNameTries) +
                 " in a row are taken)"};
}

std::optional<Problem> TicSerial::keep() {
  // Nothing was named in this hold, or nothing since the last `keep`, so the serial file stays
  // untouched.
  if (next_ == stored_) return std::nullopt;
  const auto written = writeUnnamed(host_, *spool_.tics, spool_.sharing, serialFileText(next_), "the TIC serial");
  if (const auto* problem = std::get_if<Problem>(&written)) return *problem;
  const int handle = std::get<int>(written);
  if (const DosError replaced = host_.spooling.replaceFile(handle, *spool_.tics, std::string(kSerialFileName));
      replaced != DosError::None) {
    host_.spooling.discardUnnamed(handle);
    return refused("cannot keep the TIC serial in " + serialPath(spool_), replaced);
  }
  host_.handles.close(handle);
  // Moves past what was named, so that `unkept` no longer claims it: with 000010 stored and two
  // TICs named, 000012 is stored now, and 000010 lies behind it. When the replacement fails, this
  // is not reached and those serials still count as unkept.
  stored_ = next_;
  fresh_ = false;
  return std::nullopt;
}

Result<PlacedTic> placeTic(const QueueRoles& host, const SpoolFolders& spool, TicSerial& serial,
                           std::string_view text) {
  const auto written = writeUnnamed(host, *spool.tics, spool.sharing, text, "a TIC file");
  if (const auto* problem = std::get_if<Problem>(&written)) return *problem;
  const int tic = std::get<int>(written);
  auto named = serial.name(tic);
  if (auto* problem = std::get_if<Problem>(&named)) {
    // The file never got a name, so discarding it leaves nothing of it in the TIC folder.
    host.spooling.discardUnnamed(tic);
    return std::move(*problem);
  }
  host.handles.close(tic);
  auto& [base, folder] = std::get<std::pair<std::string, OpenFolder>>(named);
  return PlacedTic{base, spool.tics->path + '/' + base + ".TIC", std::move(folder)};
}

}  // namespace quild::fileecho
