/*
 * Runs the program from its command line to its exit status. Help, version, a wrong command line
 * and the check are answered at once; otherwise a toss reads the configuration, opens the folders,
 * takes the lock, clears up after earlier runs and then works through the TICs of each inbound,
 * oldest arrival first. A problem before the tossing starts ends the run, while a later one only
 * turns the status to 1 and lets the rest go on.
 */
#include "tick/Tick.h"

#include <algorithm>
#include <limits>

#include "cli/ProgramTexts.h"
#include "fileecho/ConfigurationFile.h"
#include "fileecho/Flush.h"
#include "fileecho/Reasons.h"
#include "fileecho/StaleFiles.h"
#include "platform/ProcessStart.h"
#include "tick/ArrivalNames.h"
#include "tick/CommandLine.h"
#include "tick/HelpText.h"
#include "tick/TickCheck.h"
#include "tick/Toss.h"

namespace quild::tick {

namespace {

using fileecho::Problem;
using platform::DosError;

constexpr std::string_view kLockName = "quild-tick.lock";
constexpr int kLockPause = 1000;  // milliseconds between looks at another run's lock

// Gives back the exit status 1, so that a caller can tell the problem and return in one statement.
int failed(platform::Terminal& terminal, const std::string& message) {
  terminal.writeError("quild-tick: " + message + "\n");
  return 1;
}

// The lock of the TIC folder, held until the run ends; a second run waits
// for the first.
fileecho::Result<int> takeLock(TickRoles& host, platform::Terminal& terminal, const fileecho::SpoolFolders& spool) {
  const std::string path = spool.tics->path + "/" + std::string(kLockName);
  // `told` turns true after the first round, so the wait is announced once, however long it lasts.
  for (bool told = false;; told = true) {
    const platform::OpenResult lock = host.queue.spooling.openLocked(*spool.tics, kLockName, spool.sharing);
    if (lock.error == DosError::None) return lock.handle;
    // Only a sharing violation means that another run holds the lock; other errors would not pass
    // by waiting, so they end the attempt.
    if (lock.error != DosError::SharingViolation) {
      return Problem{"cannot lock " + path + " (" + fileecho::reasonText(lock.error) + ")"};
    }
    if (!told) terminal.writeError("quild-tick: waiting for the other quild-tick that holds " + path + "\n");
    host.queue.clock.sleepFor(kLockPause);
  }
}

// When the TIC `name` came into the inbound: when its entry last changed,
// for binkd gives what it receives the sender's modification time and its
// name once the last byte is in. What cannot be opened goes last: its toss
// tells why.
std::int64_t arrivalOf(TickRoles& host, const AreaFolder& inbound, const std::string& name) {
  const platform::OpenResult opened = host.folders.openEntry(inbound.handle, name);
  // The largest time sorts behind every real one, and the name still reaches the toss.
  if (opened.error != DosError::None) return std::numeric_limits<std::int64_t>::max();
  // Opened only for its change time; the handle is closed here, as the toss is given just the
  // name.
  host.queue.handles.close(opened.handle);
  return opened.changed;
}

// The TIC files of an inbound, in the order they came in (then by name), so
// that of two files of one name the later one is filed last.
fileecho::Result<std::vector<std::string>> ticsOf(TickRoles& host, const AreaFolder& inbound) {
  const platform::FolderNames names = host.folders.list(inbound.handle);
  if (names.error != DosError::None) {
    return Problem{"cannot list " + inbound.path + " (" + fileecho::reasonText(names.error) + ")"};
  }
  std::vector<std::pair<std::int64_t, std::string>> arrived;
  for (const auto& name : names.names) {
    if (isTicName(name)) arrived.emplace_back(arrivalOf(host, inbound, name), name);
  }
  // Pairs compare by time, then by name: b.tic at 100, c.tic at 200 and a.tic at 200 come out as
  // b, a, c.
  std::sort(arrived.begin(), arrived.end());
  std::vector<std::string> tics;
  tics.reserve(arrived.size());
  for (auto& [when, name] : arrived) tics.push_back(std::move(name));
  return tics;
}

int toss(TickRoles& host, platform::Terminal& terminal, const fileecho::ProgramStart& start,
         const TossRequest& request) {
  const std::string name =
      fileecho::configurationName(request.config, platform::environmentValue(start.environment, "QUILD_HATCH_CONFIG"));
  const auto read = fileecho::readConfiguration(host.queue.disk, host.queue.handles, name, {start.userId, start.user});
  if (const auto* problem = std::get_if<Problem>(&read)) return failed(terminal, problem->text);
  const fileecho::Configuration& config = std::get<fileecho::Configuration>(read);
  // The status that failed() returns is dropped on purpose: a warning is told, but the run goes on
  // and can still end with 0.
  for (const auto& warning : config.warnings) failed(terminal, warning);
  TickFolders folders(host, config, name);
  // Folders are opened before the lock is taken, so a wrong path is told without waiting for
  // another run. `folders` closes them when it goes out of scope.
  if (auto problem = folders.open()) return failed(terminal, problem->text);
  auto opened = fileecho::openSpoolFolders(host.queue, config, start.user);
  if (const auto* problem = std::get_if<Problem>(&opened)) return failed(terminal, problem->text);
  fileecho::SpoolFolders& spool = std::get<fileecho::SpoolFolders>(opened);
  const fileecho::BusyNote us{start.processId, start.host, start.started};
  std::optional<int> lock;
  // A dry run takes no lock and neither removes stale files nor flushes pending ones, since it
  // must change nothing.
  if (!request.dryRun) {
    const auto taken = takeLock(host, terminal, spool);
    if (const auto* problem = std::get_if<Problem>(&taken)) return failed(terminal, problem->text);
    lock = std::get<int>(taken);
    // What earlier runs left or deferred first, as a hatch does.
    fileecho::removeStaleFiles(host.queue, terminal, spool, us);
    fileecho::flushPending(host.queue, terminal, spool, us, fileecho::Leftovers::Untold);
  }
  int status = 0;
  // Read only after the lock is held, so that another toss cannot be at work between this read and
  // the filing that relies on it.
  auto record = FiledRecord::read(host, folders.tics.path, folders.tics.handle);
  if (const auto* problem = std::get_if<Problem>(&record)) {
    status = failed(terminal, problem->text);
  } else {
    // The clock is read once here, so all TICs of the run are tossed with the same time.
    Toss toss{host,
              terminal,
              config,
              folders,
              std::get<FiledRecord>(record),
              {spool, us},
              host.queue.clock.unixTime(),
              request.dryRun};
    // The secure inbound is worked through first. A null folder stands for a non-secure inbound
    // that is not configured, and the loop skips it.
    const std::pair<const AreaFolder*, Inbound> inbounds[] = {
        {&folders.inbound, Inbound::Secure},
        {folders.nonsecureInbound ? &*folders.nonsecureInbound : nullptr, Inbound::Nonsecure}};
    for (const auto& [inbound, kind] : inbounds) {
      if (!inbound) continue;
      // Listed just before its own tosses; if this fails, the other inbound still gets its turn.
      const auto tics = ticsOf(host, *inbound);
      if (const auto* problem = std::get_if<Problem>(&tics)) {
        status = failed(terminal, problem->text);
        continue;
      }
      for (const auto& tic : std::get<std::vector<std::string>>(tics)) {
        const Outcome outcome = toss.tossTic(*inbound, kind, tic);
        // The status is only ever raised to 1, so one bad TIC marks the run even when later ones
        // succeed.
        if (outcome == Outcome::Bad || outcome == Outcome::Problem) status = 1;
      }
    }
  }
  // The lock goes with its handle, after the last TIC; in a dry run there is none to close.
  if (lock) host.queue.handles.close(*lock);
  return status;
}

}  // namespace

int runTick(TickRoles& host, platform::Terminal& terminal, const fileecho::ProgramStart& start) {
  const CommandLine line = parseCommandLine(start.arguments);
  if (std::holds_alternative<HelpRequest>(line)) {
    terminal.writeOutput(kHelpText);
    return 0;
  }
  if (std::holds_alternative<VersionRequest>(line)) {
    terminal.writeOutput(cli::versionLine("quild-tick") + "\n");
    return 0;
  }
  if (const auto* usage = std::get_if<UsageError>(&line)) {
    terminal.writeError(cli::usageError("quild-tick", usage->message));
    return 2;
  }
  // The other kinds of command line have returned by now; std::get would throw for one that had
  // not.
  const TossRequest& request = std::get<TossRequest>(line);
  // The check branches off before toss() is entered, so it neither waits for the lock nor opens
  // the inbounds for tossing.
  if (request.check) {
    const std::string name = fileecho::configurationName(
        request.config, platform::environmentValue(start.environment, "QUILD_HATCH_CONFIG"));
    return checkTick(host, terminal, name, {start.user, start.userId}) ? 0 : 1;
  }
  return toss(host, terminal, start, request);
}

}  // namespace quild::tick
