/*
 * Puts on the disk what each downlink is owed: a TIC, the data file in a spool folder of its own,
 * and a pending record. recordForEveryLink supplies only the TIC's text; recordForLinks makes the
 * spool, takes the serial, places the links one after another, then keeps the serial and syncs the
 * folders. A TIC's base name leads to its spool folder and its record, which is how withdrawTic
 * finds everything to undo.
 */
#include "fileecho/HatchRecords.h"

#include <set>

#include "fileecho/CompleteFile.h"
#include "fileecho/Durability.h"
#include "fileecho/PendingFile.h"
#include "fileecho/Reasons.h"
#include "fileecho/TicName.h"
#include "fileecho/TicPlacement.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

// Each addition begins with "; ", so a caller that starts from an empty string cuts the first two
// characters off. A file that is not there counts as removed, which lets withdrawTic run over a
// TIC that was only partly placed.
void tell(std::string& problem, const std::string& what, DosError error) {
  if (error == DosError::None || error == DosError::FileNotFound) return;
  problem += "; " + what + " stays (" + reasonText(error) + ")";
}

// Puts the file's bytes into the TIC's spool folder: a link of the source,
// or, where the download cannot be linked, of a copy made now.
std::optional<Problem> spoolData(const QueueRoles& host, SpoolFolders& spool, HeldData& data, const PlacedTic& placed) {
  const std::string& name = data.file().name;
  DosError linked = host.spooling.nameFile(data.source(), *placed.spoolFolder, name);
  // A copy would meet the same name already taken, and a source that is itself a copy gains
  // nothing from another, so neither case makes one. After copyInstead the source is asked for
  // anew.
  if (linked != DosError::None && linked != DosError::FileExists && !data.copied()) {
    if (auto problem = data.copyInstead(spool)) return problem;
    linked = host.spooling.nameFile(data.source(), *placed.spoolFolder, name);
  }
  if (linked == DosError::None) return std::nullopt;
  return Problem{"cannot put " + name + " into the spool folder " + placed.spoolFolder->path + " (" +
                 reasonText(linked) + ")"};
}

// Places one link's TIC, its spool and its record; nothing of them stays on
// a problem.
Result<Recorded> recordLink(const QueueRoles& host, SpoolFolders& spool, TicSerial& serial, const std::string& area,
                            HeldData& data, const FtnAddress& link, const LinkSettings& settings,
                            const TicTexts& texts) {
  auto placed = placeTic(host, spool, serial, texts(link, settings));
  if (auto* problem = std::get_if<Problem>(&placed)) return std::move(*problem);
  const PlacedTic& tic = std::get<PlacedTic>(placed);
  const std::string& name = data.file().name;
  std::optional<Problem> problem = spoolData(host, spool, data, tic);
  if (!problem) {
    PendingRecord record{link, settings.flavour, area, name, tic.spoolFolder->path + '/' + name, tic.path};
    // The record is written last, so that by the time it exists the TIC and the data file it names
    // are in place.
    const auto written = writeNamed(host, *spool.tics, spool.sharing, pendingRecordEntry(tic.base),
                                    pendingRecordText(record), "the pending record");
    if (const auto* path = std::get_if<std::string>(&written)) return Recorded{std::move(record), *path};
    problem = std::get<Problem>(written);
  }
  // No record was placed on this path, hence the empty entry. Whatever cannot be removed is added
  // to the problem before it is returned.
  withdrawTic(host, spool, tic.base, name, {}, problem->text);
  return *problem;
}

}  // namespace

void withdrawTic(const QueueRoles& host, const SpoolFolders& spool, const std::string& base,
                 const std::string& fileName, const std::string& recordEntry, std::string& problem) {
  tell(problem, "the TIC file " + spool.tics->path + '/' + base + ".TIC",
       host.spooling.removeFile(*spool.tics, base + ".TIC"));
  if (spool.spool.isOpen()) {
    const std::string folder = spool.spool->path + '/' + base;
    const platform::SpoolFolder there = host.spooling.openSubfolder(*spool.spool, base, nullptr);
    if (there.error == DosError::None) {
      // The file goes and the handle is closed before the folder is removed; the folder's removal
      // is tried even if it could not be opened.
      tell(problem, "the spooled file " + folder + '/' + fileName, host.spooling.removeFile(there, fileName));
      host.handles.close(there.handle);
    }
    tell(problem, "the spool folder " + folder, host.spooling.removeFolder(*spool.spool, base));
  }
  if (!recordEntry.empty()) {
    tell(problem, "the pending record " + spool.tics->path + '/' + recordEntry,
         host.spooling.removeFile(*spool.tics, recordEntry));
  }
}

Result<std::vector<Recorded>> recordForEveryLink(const QueueRoles& host, SpoolFolders& spool, const Hatch& hatch,
                                                 HeldData& data, const std::map<FtnAddress, LinkSettings>& links) {
  return recordForLinks(host, spool, hatch.area, hatch.downlinks, data, links,
                        [&](const FtnAddress& link, const LinkSettings& settings) {
                          // The link's address is passed on only where its settings ask for a To
                          // line; the password is each link's own.
                          const auto to = settings.toLine ? std::optional<FtnAddress>(link) : std::nullopt;
                          return ticText(hatch, settings.password, to);
                        });
}

Result<std::vector<Recorded>> recordForLinks(const QueueRoles& host, SpoolFolders& spool, const std::string& area,
                                             const std::vector<FtnAddress>& downlinks, HeldData& data,
                                             const std::map<FtnAddress, LinkSettings>& links, const TicTexts& texts) {
  if (auto problem = makeSpool(host, spool)) return *std::move(problem);
  auto taken = TicSerial::take(host, spool);
  if (auto* problem = std::get_if<Problem>(&taken)) return std::move(*problem);
  // The serial lives in `taken` until the function returns, so it is still held while a failed
  // hatch is being withdrawn.
  TicSerial& serial = std::get<TicSerial>(taken);
  std::vector<Recorded> recorded;
  std::optional<Problem> problem;
  for (const auto& link : downlinks) {
    // Each downlink must have an entry in `links`, as `at` throws for one that is missing.
    auto placed = recordLink(host, spool, serial, area, data, link, links.at(link), texts);
    if (auto* refused = std::get_if<Problem>(&placed)) {
      // recordLink has already withdrawn what it placed for this link, so `recorded` holds just
      // the complete ones before it.
      problem = Problem{formatFtnAddress(link) + ": " + refused->text};
      break;
    }
    recorded.push_back(std::get<Recorded>(std::move(placed)));
  }
  // Each step runs only if nothing failed before it. A failure here undoes all the links, just as
  // a refused link does.
  if (!problem) problem = serial.keep();
  if (!problem) problem = syncFolders(host, {&*spool.tics, &*spool.outbound});
  if (!problem) return recorded;
  // Undone from the last to the first. Their records are on the disk by now, so the record entry
  // is passed this time.
  for (auto earlier = recorded.rbegin(); earlier != recorded.rend(); ++earlier) {
    const std::string base = ticBaseOf(earlier->record.ticPath);
    withdrawTic(host, spool, base, earlier->record.fileName, pendingRecordEntry(base), problem->text);
  }
  return *problem;
}

}  // namespace quild::fileecho
