/*
 * Lists one link's owed files in its flow files while holding the link's busy flag. queueLink
 * opens the folder and raises the flag, queueUnderFlag sets aside records that are replaced or
 * have lost their TIC and sorts the rest by flavour, and queueInFlowFile writes the lines for one
 * flavour. Outcomes are stored at the record's index in `owed`, so the index lists passed between
 * these functions tie each result to its record. The flag must be up before a flow file is read
 * and stay up until the last one is written.
 */
#include "fileecho/LinkQueue.h"

#include <map>
#include <set>
#include <variant>

#include "fileecho/BusyFlag.h"
#include "fileecho/FlowFile.h"
#include "fileecho/FlowLines.h"
#include "fileecho/HatchRecords.h"
#include "fileecho/LinkFolder.h"
#include "fileecho/OutboundPlace.h"
#include "fileecho/Reasons.h"
#include "fileecho/TicName.h"
#include "fileecho/WholeFile.h"
#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

// The longest TIC a run reads to learn its area.
constexpr std::size_t kLongestTicRead = 1 << 16;

std::string because(const std::string& what, DosError error) { return what + " (" + reasonText(error) + ")"; }

// Serves a whole link or the records of one flow file. `busy` is set for the link as a whole, and
// is true only when the flag was found in place and nothing was queued.
void deferAll(LinkOutcome& outcome, const std::vector<std::size_t>& which, const std::string& reason, bool busy) {
  for (const std::size_t i : which) outcome.records[i] = {Fate::Deferred, reason};
  outcome.busy = busy;
}

// A base is "QH" and six upper-case hex digits, such as "QH00001A". The check matters because
// bases read from a flow file are later used to name files and folders for removal.
bool isTicBase(std::string_view name) {
  if (name.size() != 8 || !name.starts_with("QH")) return false;
  for (const char c : name.substr(2)) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The value of the TIC's Area line.
std::string areaOf(std::string_view tic) {
  while (!tic.empty()) {
    const auto end = tic.find('\n');
    std::string_view line = tic.substr(0, end);
    // A last line without a line feed uses up the rest, which ends the loop.
    tic.remove_prefix(end == std::string_view::npos ? tic.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // "Area NEWFILES" gives "NEWFILES". A line with nothing after the blank is passed over, and a
    // TIC without a usable line gives an empty area.
    if (line.size() > 5 && platform::sameIgnoringCase(line.substr(0, 5), "Area ")) return std::string(line.substr(5));
  }
  return {};
}

// A TIC of this TIC folder that a flow file lists, with its data file.
struct ListedTic {
  // Line numbers here are indices into the flow file's list of lines, not byte offsets.
  std::size_t ticLine = 0;
  std::vector<std::size_t> dataLines;
  std::string fileName;
  // Set when the TIC's line begins with "~" instead of "^".
  bool sent = false;
};

// What the flow file whose lines are `lines` lists of this TIC folder and
// its spool, by the TICs' bases.
std::map<std::string, ListedTic> listedTics(const SpoolFolders& spool, const std::vector<FlowLine>& lines) {
  // Both prefixes end in a slash, so a folder whose name merely begins the same way does not
  // match. The comparison is by exact text.
  const std::string ticPrefix = spool.tics->path + '/';
  const std::string spoolPrefix = spool.outbound->path + '/' + std::string(kSpoolFolderName) + '/';
  std::map<std::string, ListedTic> listed;
  std::set<std::string> ticLines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view path = lines[i].path;
    if (path.starts_with(ticPrefix) && path.ends_with(".TIC") &&
        (lines[i].directive == '^' || lines[i].directive == '~')) {
      // Cuts off the folder in front and the four characters of ".TIC" behind.
      const std::string base(path.substr(ticPrefix.size(), path.size() - ticPrefix.size() - 4));
      if (!isTicBase(base)) continue;
      // The entry may exist already, as flowLines writes the data file's line ahead of its TIC's.
      listed[base].ticLine = i;
      listed[base].sent = lines[i].directive == '~';
      // A data line alone also makes an entry, whose `ticLine` would then be 0, the index of an
      // unrelated line. This set lets such entries be dropped below.
      ticLines.insert(base);
    } else if (path.starts_with(spoolPrefix)) {
      const std::string_view rest = path.substr(spoolPrefix.size());
      const auto slash = rest.find('/');
      if (slash == std::string_view::npos || !isTicBase(rest.substr(0, slash))) continue;
      // Data lines are gathered whatever their directive, and a TIC may have several; the last one
      // gives the file name.
      ListedTic& tic = listed[std::string(rest.substr(0, slash))];
      tic.dataLines.push_back(i);
      tic.fileName = std::string(rest.substr(slash + 1));
    }
  }
  // Only a TIC that the file lists counts, and only one not sent yet.
  std::erase_if(listed, [&](const auto& each) { return !ticLines.count(each.first) || each.second.sent; });
  return listed;
}

// The TICs of the same file and area as one of `added` that the flow file
// lists unsent: their bases, and the lines that go with them.
std::map<std::string, ListedTic> replacedTics(const QueueRoles& host, const SpoolFolders& spool,
                                              const std::vector<FlowLine>& lines,
                                              const std::vector<const PendingRecord*>& added) {
  std::map<std::string, ListedTic> replaced;
  for (auto& [base, tic] : listedTics(spool, lines)) {
    std::string area;
    // The TIC is read only once a file name matches, and then once for all the added records.
    bool read = false;
    for (const PendingRecord* record : added) {
      if (!platform::sameIgnoringCase(tic.fileName, record->fileName)) continue;
      if (!read) {
        area = areaOf(readEntry(host, *spool.tics, base + ".TIC", kLongestTicRead).bytes);
        read = true;
      }
      // A TIC whose area is not known is left in the flow file, since an empty area matches
      // nothing.
      if (!area.empty() && platform::sameIgnoringCase(area, record->area)) {
        // `tic` is moved from here, so the loop over the records must end at once.
        replaced.emplace(base, std::move(tic));
        break;
      }
    }
  }
  return replaced;
}

// Whether the record's TIC is there; else its fate, the record taken away
// when the TIC is gone.
std::optional<RecordOutcome> missingTic(const QueueRoles& host, const SpoolFolders& spool, const Owed& owed,
                                        std::vector<std::string>& stays) {
  const std::string& ticPath = owed.record.ticPath;
  const std::string base = ticBaseOf(ticPath);
  // Opened just to learn whether it is there, and closed again straight away.
  const platform::OpenResult tic = host.spooling.openToRead(*spool.tics, base + ".TIC");
  if (tic.error == DosError::None) {
    host.handles.close(tic.handle);
    return std::nullopt;
  }
  // Only a TIC reported as not found costs the record, together with its spooled file. Other
  // errors defer it, so the record stays for a later run.
  if (tic.error == DosError::FileNotFound || tic.error == DosError::PathNotFound) {
    std::string problem;
    withdrawTic(host, spool, base, owed.record.fileName, owed.entry, problem);
    if (!problem.empty()) stays.push_back(problem.substr(2) + "; a later run takes it away");
    return RecordOutcome{Fate::Gone, "its TIC " + ticPath + " is gone"};
  }
  if (tic.error == DosError::AccessDenied)
    return RecordOutcome{Fate::Deferred, "its TIC " + ticPath + " is not a file"};
  return RecordOutcome{Fate::Deferred, because("cannot find its TIC " + ticPath, tic.error)};
}

// Adds the records `which` of `owed` (all of one flavour) to their flow file
// in `folder`, with the replaced lines taken out.
void queueInFlowFile(const QueueRoles& host, const SpoolFolders& spool, const platform::SpoolFolder& folder,
                     const std::string& flowEntry, const std::vector<const Owed*>& owed,
                     const std::vector<std::size_t>& which, LinkOutcome& outcome) {
  auto opened = FlowFile::open(host, folder, flowEntry, spool.sharing);
  if (const auto* problem = std::get_if<Problem>(&opened)) return deferAll(outcome, which, problem->text, false);
  FlowFile& flow = std::get<FlowFile>(opened);
  std::vector<std::size_t> adding;
  std::vector<const PendingRecord*> added;
  std::vector<QueuedFiles> files;
  for (const std::size_t i : which) {
    const PendingRecord& record = owed[i]->record;
    if (listsTic(flow.bytes(), record.ticPath)) {
      // A run killed after its lines were written, or another run at the
      // same moment: queued once is enough.
      outcome.records[i] = {Fate::Queued, {}};
      continue;
    }
    adding.push_back(i);
    added.push_back(&record);
    files.push_back({record.dataPath, record.ticPath});
  }
  // With every TIC listed already, the flow file is left untouched.
  if (adding.empty()) return;
  const std::vector<FlowLine> lines = flowFileLines(flow.bytes());
  const auto replaced = replacedTics(host, spool, lines, added);
  std::optional<Problem> problem;
  // Without lines to take out, appending is enough and the bytes already there stay as they are.
  if (replaced.empty()) {
    const auto& bytes = flow.bytes();
    problem = flow.append(flowLines(bytes.empty() ? std::nullopt : std::optional<char>(bytes.back()), files));
  } else {
    std::set<std::size_t> dropped;
    for (const auto& [base, tic] : replaced) {
      dropped.insert(tic.ticLine);
      dropped.insert(tic.dataLines.begin(), tic.dataLines.end());
    }
    std::string kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!dropped.count(i)) kept += flow.bytes().substr(lines[i].begin, lines[i].end - lines[i].begin);
    }
    // The last byte is that of the kept text, not of the old file, whose last line may just have
    // been dropped.
    problem = flow.replace(kept + flowLines(kept.empty() ? std::nullopt : std::optional<char>(kept.back()), files));
  }
  // Records found listed earlier keep their Queued fate; only those being added are deferred.
  // Returning here also keeps the replaced TICs' files, which the withdrawal below would otherwise
  // take although the new lines were not written.
  if (problem) return deferAll(outcome, adding, problem->text, false);
  for (const std::size_t i : adding) outcome.records[i] = {Fate::Queued, {}};
  for (const auto& [base, tic] : replaced) {
    std::string stays;
    withdrawTic(host, spool, base, tic.fileName, {}, stays);
    if (!stays.empty()) outcome.stays.push_back(stays.substr(2) + "; a later run takes it away");
  }
}

// Under the link's flag: what becomes of each record.
void queueUnderFlag(const QueueRoles& host, const SpoolFolders& spool, const platform::SpoolFolder& folder,
                    const std::vector<const Owed*>& owed, LinkOutcome& outcome) {
  // Records of one link may differ in flavour, and the flow file's name is worked out for each
  // flavour.
  std::map<Flavour, std::vector<std::size_t>> byFlavour;
  for (std::size_t i = 0; i < owed.size(); ++i) {
    bool later = false;
    // The last record for a file and area wins. With GAME.ZIP, OTHER.ZIP and game.zip in one area,
    // record 0 is replaced and records 1 and 2 go on.
    for (std::size_t j = i + 1; j < owed.size() && !later; ++j) later = sameFile(owed[i]->record, owed[j]->record);
    if (later) {
      std::string stays;
      // The record's entry is passed as well, so the TIC, the spooled file and the record all go.
      withdrawTic(host, spool, ticBaseOf(owed[i]->record.ticPath), owed[i]->record.fileName, owed[i]->entry, stays);
      if (!stays.empty()) outcome.stays.push_back(stays.substr(2) + "; a later run takes it away");
      outcome.records[i] = {Fate::Replaced, {}};
      continue;
    }
    // The look for the TIC is skipped for a record marked `ours`.
    if (auto missing = owed[i]->ours ? std::nullopt : missingTic(host, spool, *owed[i], outcome.stays)) {
      outcome.records[i] = *std::move(missing);
      continue;
    }
    byFlavour[owed[i]->record.flavour].push_back(i);
  }
  for (const auto& [flavour, which] : byFlavour) {
    // Any record's link would do, as they all share it. A failure in one flow file defers that
    // flavour's records and leaves the others' outcomes alone.
    const OutboundPlace place = outboundPlace(spool.outbound->path, spool.zone, owed.front()->record.link, flavour);
    queueInFlowFile(host, spool, folder, place.flowFile, owed, which, outcome);
  }
}

}  // namespace

bool sameFile(const PendingRecord& one, const PendingRecord& other) {
  // Case is ignored in both names. The link is not compared, so this is meant for records already
  // known to be for one link.
  return platform::sameIgnoringCase(one.fileName, other.fileName) && platform::sameIgnoringCase(one.area, other.area);
}

std::optional<std::string> removeRecord(const QueueRoles& host, const SpoolFolders& spool, const std::string& entry) {
  const DosError removed = host.spooling.removeFile(*spool.tics, entry);
  // A record that is already gone counts as removed.
  if (removed == DosError::None || removed == DosError::FileNotFound) return std::nullopt;
  return because("its pending record " + spool.tics->path + '/' + entry + " stays", removed) +
         "; a later run takes it away";
}

LinkOutcome queueLink(const QueueRoles& host, const SpoolFolders& spool, const BusyNote& us,
                      const std::vector<const Owed*>& owed) {
  LinkOutcome outcome;
  outcome.records.resize(owed.size());
  std::vector<std::size_t> all(owed.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  // `owed` must not be empty and must hold records of a single link. The first record's place
  // supplies the folder and busy flag for all of them, whatever their flavours.
  const PendingRecord& first = owed.front()->record;
  const OutboundPlace place = outboundPlace(spool.outbound->path, spool.zone, first.link, first.flavour);
  const auto folder = openLinkFolder(host, spool, place);
  if (const auto* problem = std::get_if<Problem>(&folder)) {
    deferAll(outcome, all, problem->text, false);
    return outcome;
  }
  const LinkFolder& linkFolder = std::get<LinkFolder>(folder);
  BusyFlag flag(host, *linkFolder, place.busyFile, us, spool.sharing);
  if (const DosError raised = flag.raise(); raised != DosError::None) {
    // A flag already there means that the link is busy; any other failure is not counted as busy,
    // and flushPending tallies it as stuck.
    if (raised == DosError::FileExists) {
      deferAll(outcome, all, "the link is busy (" + flag.path() + " is there)", true);
    } else {
      deferAll(outcome, all, because("cannot make the busy flag " + flag.path(), raised), false);
    }
    return outcome;
  }
  queueUnderFlag(host, spool, *linkFolder, owed, outcome);
  // A flag that cannot be lowered does not change what became of the records; it is only told
  // among what stays.
  if (const DosError lowered = flag.lower(); lowered != DosError::None) {
    outcome.stays.push_back(because("its busy flag " + flag.path() + " stays", lowered));
  }
  return outcome;
}

}  // namespace quild::fileecho
