/*
 * Removes what killed runs left behind, by first collecting the TICs and spool folders still in
 * use and then deleting the others. The sweep holds the TIC serial, lists the TICs, reads the
 * pending records, and only then scans the flow files of the outbound, its point folders and the
 * other zones. The paths found end up as base names in two sets that the deletions at the end
 * consult. Stale busy flags go during the scan, but TICs, records and spool folders go only if no
 * part of the scan cleared complete_.
 */
#include "fileecho/StaleFiles.h"

#include <charconv>
#include <cstdint>
#include <set>
#include <string>

#include "fileecho/BusyFlag.h"
#include "fileecho/FlowLines.h"
#include "fileecho/PendingFile.h"
#include "fileecho/Reasons.h"
#include "fileecho/SerialFile.h"
#include "fileecho/TicName.h"
#include "fileecho/TicPlacement.h"
#include "fileecho/WholeFile.h"
#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

using platform::DosError;
using platform::FileKind;

// True for an empty text too, so callers check the length themselves.
bool hexDigits(std::string_view text) {
  for (const char c : text) {
    const char upper = platform::dosUpper(c);
    if (!((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F'))) return false;
  }
  return true;
}

// "00fa0002" and a dot, then an extension of three letters, in any case.
bool outboundName(std::string_view name, std::string_view extension) {
  return name.size() == 12 && name[8] == '.' && hexDigits(name.substr(0, 8)) &&
         platform::sameIgnoringCase(name.substr(9), extension);
}

// A reference file of any flavour: "00fa0002.flo", ".clo", ".hlo", ".dlo", ".ilo".
bool flowName(std::string_view name) {
  return name.size() == 12 && name[8] == '.' && hexDigits(name.substr(0, 8)) &&
         std::string_view("FCHDI").find(platform::dosUpper(name[9])) != std::string_view::npos &&
         platform::sameIgnoringCase(name.substr(10), "LO");
}

// The TIC serial of a pending record's name, "QH4B0E88.PND".
std::uint32_t serialOf(std::string_view entry) {
  std::uint32_t serial = 0;
  // Reads the six characters after "QH" as base 16, so "QH4B0E88.PND" gives 4918920. The entry
  // must have at least eight characters, as the range is not checked here.
  std::from_chars(entry.data() + 2, entry.data() + 8, serial, 16);
  return serial;
}

// The "QH" must be upper case, the six digits may be either. This test keeps TICs and folders with
// other names out of the deletions.
bool ticBaseName(std::string_view name) {
  return name.size() == 8 && name.starts_with("QH") && hexDigits(name.substr(2));
}

// Good for one run: the sets only grow and complete_ only ever turns false, with nothing to reset
// them. It keeps references, so what the constructor is given must outlive it.
class Sweep {
 public:
  Sweep(const QueueRoles& host, platform::Terminal& terminal, const SpoolFolders& spool, const BusyNote& us)
      : host_(host),
        terminal_(terminal),
        spool_(spool),
        us_(us),
        ticPrefix_(spool.tics->path + '/'),
        spoolPrefix_(spool.outbound->path + '/' + std::string(kSpoolFolderName) + '/') {}

  void run();

 private:
  void tell(const std::string& text) { terminal_.writeError("quild-hatch: " + text + "\n"); }
  void listed(std::string_view path);
  void scanOutboundFolder(const platform::SpoolFolder& folder, bool withPoints);
  void scanZones();
  void removeUnlistedTics(const std::vector<std::string>& tics);
  void removeUnlistedSpool();

  const QueueRoles& host_;
  platform::Terminal& terminal_;
  const SpoolFolders& spool_;
  const BusyNote& us_;
  std::string ticPrefix_;
  std::string spoolPrefix_;
  std::set<std::string> listedTics_;   // bases
  std::set<std::string> listedSpool_;  // bases
  // Whether every flow file could be read: only then is what none lists
  // known to be unlisted.
  bool complete_ = true;
};

// What a flow line or a record names of this TIC folder and spool.
void Sweep::listed(std::string_view path) {
  if (path.starts_with(ticPrefix_) && path.ends_with(".TIC")) {
    // The 4 is the length of ".TIC": with the prefix "/t/", the 15 characters of "/t/QH000001.TIC"
    // leave 15 - 3 - 4 = 8, "QH000001".
    listedTics_.insert(std::string(path.substr(ticPrefix_.size(), path.size() - ticPrefix_.size() - 4)));
  }
  if (path.starts_with(spoolPrefix_)) {
    const std::string_view rest = path.substr(spoolPrefix_.size());
    // The first part below the spool is the folder's name: "QH000001/FILE.ZIP" keeps "QH000001".
    // Without a slash find gives npos, and the whole rest is taken.
    listedSpool_.insert(std::string(rest.substr(0, rest.find('/'))));
  }
}

// Handles one folder and, if withPoints is set, the point folders directly in it; the inner call
// passes false, so it goes no deeper.
void Sweep::scanOutboundFolder(const platform::SpoolFolder& folder, bool withPoints) {
  host_.spooling.removeLeftovers(folder);
  const platform::FolderListing found = host_.spooling.listFolder(folder);
  // A listing that failed may have left out flow files, so nothing may count as unlisted any more.
  // The entries that did come are still gone through.
  if (found.error != DosError::None) complete_ = false;
  for (const auto& [name, kind] : found.entries) {
    if (kind == FileKind::File && flowName(name)) {
      const WholeFile flow = readEntry(host_, folder, name);
      // The mailer may have sent it and taken it away meanwhile.
      if (flow.error != DosError::None && flow.error != DosError::FileNotFound) complete_ = false;
      for (const FlowLine& line : flowFileLines(flow.bytes)) listed(line.path);
    } else if (kind == FileKind::File && outboundName(name, "bsy")) {
      const DosError removed = host_.spooling.removeStale(
          folder, name, [&](std::string_view note) { return leftByEndedHatch(host_.spooling, us_, note); });
      if (removed == DosError::None) {
        tell("removed the busy flag " + folder.path + '/' + name + ", which a quild-hatch left that no longer runs");
      }
    } else if (kind == FileKind::Folder && withPoints && outboundName(name, "pnt")) {
      const platform::SpoolFolder points = host_.spooling.openSubfolder(folder, name, nullptr);
      if (points.error != DosError::None) {
        // A point folder that is gone or closed to this user is passed over and leaves complete_
        // as it was; another error clears it. The && keeps an earlier false from being undone.
        complete_ = complete_ && (points.error == DosError::FileNotFound || points.error == DosError::AccessDenied);
        continue;
      }
      scanOutboundFolder(points, false);
      host_.handles.close(points.handle);
    }
  }
}

// The other zones' outbounds beside this one: "outb.001" to "outb.7fff".
void Sweep::scanZones() {
  if (!spool_.beside.isOpen()) return;
  const std::string& path = spool_.outbound->path;
  // For an outbound at "/spool/outb" this is "outb.", so the outbound itself, which has no dot
  // after its name, does not match and is not scanned twice.
  const std::string stem = path.substr(path.rfind('/') + 1) + '.';
  const platform::FolderListing found = host_.spooling.listFolder(*spool_.beside);
  if (found.error != DosError::None) complete_ = false;
  for (const auto& [name, kind] : found.entries) {
    // The min keeps substr from throwing on a name shorter than the stem, since the check that the
    // name starts with the stem comes only afterwards. "outb.001" leaves "001", and "in" leaves
    // nothing.
    const std::string_view zone = std::string_view(name).substr(std::min(stem.size(), name.size()));
    if (kind != FileKind::Folder || !name.starts_with(stem) || zone.size() < 3 || zone.size() > 4 || !hexDigits(zone)) {
      continue;
    }
    const platform::SpoolFolder folder = host_.spooling.openSubfolder(*spool_.beside, name, nullptr);
    if (folder.error != DosError::None) {
      complete_ = complete_ && (folder.error == DosError::FileNotFound || folder.error == DosError::AccessDenied);
      continue;
    }
    scanOutboundFolder(folder, true);
    host_.handles.close(folder.handle);
  }
}

// Works from the names taken before the flow files were read, and reports only what it did remove.
void Sweep::removeUnlistedTics(const std::vector<std::string>& tics) {
  for (const auto& base : tics) {
    if (listedTics_.count(base)) continue;
    if (host_.spooling.removeFile(*spool_.tics, base + ".TIC") == DosError::None) {
      tell("removed " + ticPrefix_ + base + ".TIC, which no flow file and no pending record lists");
    }
  }
}

void Sweep::removeUnlistedSpool() {
  if (!spool_.spool.isOpen()) return;
  host_.spooling.removeLeftovers(*spool_.spool);
  const platform::FolderListing found = host_.spooling.listFolder(*spool_.spool);
  for (const auto& [base, kind] : found.entries) {
    if (kind != FileKind::Folder || !ticBaseName(base)) continue;
    if (!listedSpool_.count(base)) {
      const platform::SpoolFolder folder = host_.spooling.openSubfolder(*spool_.spool, base, nullptr);
      if (folder.error != DosError::None) continue;
      // The folder is emptied first so that it can be removed as a folder below.
      for (const auto& [name, what] : host_.spooling.listFolder(folder).entries)
        host_.spooling.removeFile(folder, name);
      host_.handles.close(folder.handle);
      if (host_.spooling.removeFolder(*spool_.spool, base) == DosError::None) {
        tell("removed the spool folder " + spoolPrefix_ + base + ", which no flow file and no pending record lists");
      }
    } else {
      // Once the mailer sent its file, an empty folder is all that is left.
      host_.spooling.removeFolder(*spool_.spool, base);
    }
  }
}

void Sweep::run() {
  // Opened only to see whether it is there, and closed again at once; on any error the sweep ends
  // before it has touched anything.
  const platform::OpenResult serialFile = host_.spooling.openToRead(*spool_.tics, std::string(kSerialFileName));
  if (serialFile.error != DosError::None) return;
  host_.handles.close(serialFile.handle);
  // Stays in this local until run returns, so the serial is held through the last deletion and not
  // just while the folders are listed.
  const auto held = TicSerial::take(host_, spool_, true);
  if (std::holds_alternative<Problem>(held)) return;
  host_.spooling.removeLeftovers(*spool_.tics);
  const platform::FolderListing found = host_.spooling.listFolder(*spool_.tics);
  if (found.error != DosError::None) return;
  std::vector<std::string> tics;
  for (const auto& [name, kind] : found.entries) {
    const std::string_view base = std::string_view(name).substr(0, 8);
    if (kind == FileKind::File && name.size() == 12 && name.ends_with(".TIC") && ticBaseName(base)) {
      tics.emplace_back(base);
    }
  }
  // The records first: a record goes only once a flow file lists its TIC.
  const auto records = pendingRecordsIn(host_, *spool_.tics);
  // Without the records, a TIC that no flow file lists yet would look abandoned, so the sweep
  // stops here.
  if (std::holds_alternative<Problem>(records)) return;
  const TicSerial& serial = std::get<TicSerial>(held);
  std::vector<std::string> unfinished;
  for (const auto& entry : std::get<std::vector<std::string>>(records)) {
    // An unfinished record protects nothing: its names stay out of both sets, so its TIC and spool
    // folder go as well, unless a flow file or another record lists them.
    if (serial.unkept(serialOf(entry))) {
      unfinished.push_back(entry);
      continue;
    }
    const auto read = readPendingRecord(host_, *spool_.tics, entry);
    if (const auto* record = std::get_if<PendingRecord>(&read)) {
      listed(record->ticPath);
      listed(record->dataPath);
    }
    // One that cannot be read keeps what its name says it is for.
    listedTics_.insert(entry.substr(0, 8));
    listedSpool_.insert(entry.substr(0, 8));
  }
  scanOutboundFolder(*spool_.outbound, true);
  scanZones();
  // A single flow file that could not be read cancels every deletion below, because its lines
  // might name any of these TICs.
  if (!complete_) return;
  // The records first, so that one left by a kill in between names a TIC
  // that is gone, which a later run drops.
  for (const auto& entry : unfinished) {
    if (host_.spooling.removeFile(*spool_.tics, entry) == DosError::None) {
      tell("removed " + ticPrefix_ + entry +
           ", the pending record of a hatch that a quild-hatch killed before "
           "its end left unfinished");
    }
  }
  removeUnlistedTics(tics);
  removeUnlistedSpool();
}

}  // namespace

void removeStaleFiles(const QueueRoles& host, platform::Terminal& terminal, const SpoolFolders& spool,
                      const BusyNote& us) {
  Sweep(host, terminal, spool, us).run();
}

}  // namespace quild::fileecho
