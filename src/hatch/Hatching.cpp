/*
 * Runs one command and gives its exit status. runHatch sorts the parsed command line by kind;
 * hatching and flushing then begin alike, with the configuration, the spool folders, the stale
 * files and the pending records. A hatch goes on to read the data file, records it for every link,
 * settles those records and turns to the listing last. Up to the recording, a Problem ends the run
 * with a message; after it the file counts as hatched, and what goes wrong is only told.
 */
#include "hatch/Hatching.h"

#include <optional>
#include <string>
#include <vector>

#include "cli/ProgramTexts.h"
#include "fileecho/BoardListing.h"
#include "fileecho/ConfigurationFile.h"
#include "fileecho/DataFile.h"
#include "fileecho/Flush.h"
#include "fileecho/HatchRecords.h"
#include "fileecho/SignalDeferral.h"
#include "fileecho/SpoolFolders.h"
#include "fileecho/StaleFiles.h"
#include "fileecho/UtcDate.h"
#include "hatch/CommandLine.h"
#include "hatch/HelpText.h"
#include "hatch/SetUpCheck.h"
#include "platform/ProcessStart.h"

namespace quild::hatch {

using fileecho::Area;
using fileecho::BusyNote;
using fileecho::Configuration;
using fileecho::configurationName;
using fileecho::DataFile;
using fileecho::Fate;
using fileecho::flushPending;
using fileecho::FlushTally;
using fileecho::formatFtnAddress;
using fileecho::Hatch;
using fileecho::HeldData;
using fileecho::Leftovers;
using fileecho::listFile;
using fileecho::listingBeside;
using fileecho::ListingOutcome;
using fileecho::logDateText;
using fileecho::openSpoolFolders;
using fileecho::Owed;
using fileecho::PendingRecord;
using fileecho::Problem;
using fileecho::ProgramStart;
using fileecho::QueueRoles;
using fileecho::readConfiguration;
using fileecho::readDataFile;
using fileecho::Recorded;
using fileecho::recordForEveryLink;
using fileecho::RecordOutcome;
using fileecho::removeStaleFiles;
using fileecho::Result;
using fileecho::Settled;
using fileecho::settleHatched;
using fileecho::SignalDeferral;
using fileecho::SpoolFolders;

namespace {

// Gives back the exit status, so that a caller can tell the message and return in one statement.
// Where the run goes on after the message, as for a deferred link, the result is dropped.
int failed(platform::Terminal& terminal, const std::string& message) {
  terminal.writeError("quild-hatch: " + message + "\n");
  return 1;
}

// The choice between the two sources is left to configurationName. Flush, check and hatch all get
// their name here, so they agree on which file is meant.
std::string configName(const ProgramStart& start, const std::optional<std::string>& fromCommandLine) {
  return configurationName(fromCommandLine, platform::environmentValue(start.environment, "QUILD_HATCH_CONFIG"));
}

// The configuration, its warnings told on standard error.
Result<Configuration> configuration(const QueueRoles& host, platform::Terminal& terminal, const ProgramStart& start,
                                    const std::string& name) {
  // A Problem goes back untold, for the caller to report together with the exit status.
  auto read = readConfiguration(host.disk, host.handles, name, {start.userId, start.user});
  if (const auto* config = std::get_if<Configuration>(&read)) {
    for (const auto& warning : config->warnings) terminal.writeError("quild-hatch: " + warning + "\n");
  }
  return read;
}

// The links a hatch reached, for its line on standard output.
struct Reached {
  std::string queued;    // " 2:250/2 2:250/4"
  std::string deferred;  // " 2:250/3 (busy) 1:104/36 (not writable)"

  // Each link was appended with a blank before it, so the lists can follow "for" directly. With
  // only a deferred link the text is "GAME.ZIP hatched into NEWFILES, deferred for 2:250/3
  // (busy)".
  std::string line(const std::string& file, const std::string& area) const {
    std::string text = file + " hatched into " + area;
    if (!queued.empty()) text += " for" + queued;
    if (!deferred.empty()) text += ", deferred for" + deferred;
    return text + "\n";
  }
};

// Queues each recorded link, or leaves it deferred, saying which on
// standard error.
Reached queueRecorded(const QueueRoles& host, platform::Terminal& terminal, const SpoolFolders& spool,
                      const BusyNote& us, const std::vector<Recorded>& recorded) {
  std::vector<Owed> hatched;
  for (const auto& [record, recordPath] : recorded)
    hatched.push_back({record, recordPath.substr(recordPath.rfind('/') + 1), true});
  // The results are matched to `hatched` by index below, so there must be no more of them than
  // entries, in the same order.
  const std::vector<Settled> settled = settleHatched(host, terminal, spool, us, hatched);
  Reached reached;
  for (std::size_t i = 0; i < settled.size(); ++i) {
    const PendingRecord& record = hatched[i].record;
    const std::string link = formatFtnAddress(record.link);
    const RecordOutcome& outcome = settled[i].outcome;
    if (outcome.fate == Fate::Deferred) {
      // The output line tells just two kinds of deferral apart; the outcome's own reason goes to
      // standard error.
      reached.deferred += ' ' + link + (settled[i].busy ? " (busy)" : " (not writable)");
      failed(terminal, record.fileName + " deferred for " + link + ": " + outcome.reason);
    } else {
      // Gone: another run queued it meanwhile, and the mailer sent it.
      reached.queued += ' ' + link;
    }
    for (const auto& stays : settled[i].stays) {
      failed(terminal, record.fileName + " queued for " + link + ", but " + stays);
    }
  }
  return reached;
}

// The status tells whether the file was hatched, not whether every link was reached: a deferred
// link or a listing that failed is told on standard error and still gives 0. A 1 means that the
// run ended before the file was recorded for its links.
int hatchFile(const QueueRoles& host, platform::Terminal& terminal, const ProgramStart& start,
              const HatchRequest& request) {
  const std::string name = configName(start, request.config);
  const auto read = configuration(host, terminal, start, name);
  if (const auto* problem = std::get_if<Problem>(&read)) return failed(terminal, problem->text);
  const Configuration& config = std::get<Configuration>(read);
  const std::string& file = request.file;
  auto folders = openSpoolFolders(host, config, start.user);
  if (const auto* problem = std::get_if<Problem>(&folders)) return failed(terminal, file + ": " + problem->text);
  SpoolFolders& spool = std::get<SpoolFolders>(folders);
  const BusyNote us{start.processId, start.host, start.started};
  removeStaleFiles(host, terminal, spool, us);
  // The tally is ignored, so records left from earlier hatches do not keep this one from going on.
  flushPending(host, terminal, spool, us, Leftovers::Untold);

  // A null pointer means an unknown area. It is looked up after the two passes above, so a
  // mistyped area does not keep them from running.
  const Area* area = config.area(request.area);
  if (!area) return failed(terminal, file + ": the area " + request.area + " is not configured in " + name);
  auto data = readDataFile(host, spool, config.files, file);
  if (const auto* problem = std::get_if<Problem>(&data)) return failed(terminal, file + ": " + problem->text);
  // `held` refers into `data` and is handed on to recordForEveryLink, so `data` has to live until
  // the links are recorded.
  HeldData& held = std::get<HeldData>(data);
  const DataFile& dataFile = held.file();
  // The area's name is the configured tag and the file's name is the one found on reading, not the
  // words of the request. `now` also dates the output line, which thus bears the time before the
  // links were settled.
  const Hatch hatch{.area = area->tag,
                    .areaDescription = area->description,
                    .origin = config.address,
                    .fileName = dataFile.name,
                    .size = dataFile.size,
                    .modified = dataFile.modified,
                    .description = request.description,
                    .crc = dataFile.crc,
                    .now = host.clock.unixTime(),
                    .downlinks = area->links};
  // From the first TIC until every link is queued or left deferred, an
  // ending signal waits: the file is then owed to every link or to none.
  const SignalDeferral deferral(host.signals);
  const auto recorded = recordForEveryLink(host, spool, hatch, held, config.links);
  if (const auto* problem = std::get_if<Problem>(&recorded)) {
    return failed(terminal, dataFile.name + " not hatched: " + problem->text);
  }
  const Reached reached = queueRecorded(host, terminal, spool, us, std::get<std::vector<Recorded>>(recorded));
  terminal.writeOutput(logDateText(hatch.now) + ' ' + reached.line(dataFile.name, area->tag));
  if (!config.listing) return 0;
  // The file is hatched whatever becomes of the listing: the upload may go.
  const std::string listing = listingBeside(dataFile.path, *config.listing);
  const ListingOutcome listed = listFile(host, listing, dataFile.name, request.description);
  // `listed` and `problem` are independent: with both set the file is in the listing and something
  // else went wrong, which the message must not call "not listed".
  if (listed.problem) {
    failed(terminal, dataFile.name + (listed.listed ? " hatched and listed, but " : " hatched, but not listed: ") +
                         listed.problem->text);
  }
  return 0;
}

int flushDeferred(const QueueRoles& host, platform::Terminal& terminal, const ProgramStart& start,
                  const FlushRequest& request) {
  const auto read = configuration(host, terminal, start, configName(start, request.config));
  if (const auto* problem = std::get_if<Problem>(&read)) return failed(terminal, problem->text);
  const auto folders = openSpoolFolders(host, std::get<Configuration>(read), start.user);
  if (const auto* problem = std::get_if<Problem>(&folders)) return failed(terminal, problem->text);
  const SpoolFolders& spool = std::get<SpoolFolders>(folders);
  const BusyNote us{start.processId, start.host, start.started};
  removeStaleFiles(host, terminal, spool, us);
  const FlushTally tally = flushPending(host, terminal, spool, us, Leftovers::Told);
  // Busy links do not make the run fail: a tally of 2 busy and 0 stuck gives 0, while a single
  // stuck record gives 1.
  return tally.stuck == 0 ? 0 : 1;
}

}  // namespace

int runHatch(const QueueRoles& host, platform::Terminal& terminal, const ProgramStart& start) {
  const CommandLine line = parseCommandLine(start.arguments);
  if (std::holds_alternative<HelpRequest>(line)) {
    terminal.writeOutput(kHelpText);
    return 0;
  }
  if (std::holds_alternative<VersionRequest>(line)) {
    terminal.writeOutput(cli::versionLine("quild-hatch") + "\n");
    return 0;
  }
  if (const auto* usage = std::get_if<UsageError>(&line)) {
    terminal.writeError(cli::usageError("quild-hatch", usage->message));
    // A 2 sets a command line that could not be understood apart from a run that failed, which
    // gives 1.
    return 2;
  }
  if (const auto* flush = std::get_if<FlushRequest>(&line)) return flushDeferred(host, terminal, start, *flush);
  if (const auto* check = std::get_if<CheckRequest>(&line)) {
    const bool well = checkSetUp(host.disk, host.handles, terminal, configName(start, check->config), check->area,
                                 {start.user, start.userId});
    return well ? 0 : 1;
  }
  // HatchRequest is the one kind left here. A kind added to CommandLine needs a branch of its own
  // above, as std::get would throw for it.
  return hatchFile(host, terminal, start, std::get<HatchRequest>(line));
}

}  // namespace quild::hatch
