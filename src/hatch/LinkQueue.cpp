#include "hatch/LinkQueue.h"

#include "hatch/BusyFlag.h"
#include "hatch/BusyWait.h"
#include "hatch/FlowFile.h"
#include "hatch/OutboundPlace.h"
#include "hatch/Reasons.h"
#include "hatch/SignalDeferral.h"
#include "hatch/TicPlacement.h"

namespace quild::hatch {

namespace {

using platform::DosError;

std::string notQueued(const FtnAddress& link, const std::string& why) {
  return "not queued for " + formatFtnAddress(link) + ": " + why;
}

// Takes the TIC away again; the problem says so when that fails too.
LinkOutcome withdrawn(platform::Disk& disk, const std::string& ticPath, std::string problem) {
  const DosError removed = disk.remove(ticPath);
  if (removed != DosError::None) problem += "; the TIC file " + ticPath + " stays (" + reasonText(removed) + ")";
  return {false, std::move(problem)};
}

}  // namespace

LinkOutcome queueForLink(const QueueRoles& host, int processId, const Spool& spool, const FtnAddress& link,
                         Flavour flavour, std::string_view tic) {
  const SignalDeferral deferral(host.signals);
  const auto placed = placeTic(host, spool.tics, tic);
  if (const auto* problem = std::get_if<Problem>(&placed)) return {false, notQueued(link, problem->text)};
  const std::string& ticPath = std::get<std::string>(placed);

  const OutboundPlace place = outboundPlace(spool.outbound, spool.zone, link, flavour);
  if (const DosError made = host.spooling.makeFolders(place.folder); made != DosError::None) {
    return withdrawn(host.disk, ticPath,
                     notQueued(link, "cannot make the folder " + place.folder + " (" + reasonText(made) + ")"));
  }
  BusyFlag flag(host, place.folder + '/' + place.busyFile, processId);
  if (const DosError raised = flag.raise(); raised != DosError::None) {
    const std::string why =
        raised == DosError::FileExists
            ? "the link is busy (" + flag.path() + " stayed for " + std::to_string(kWaitSeconds) + " seconds)"
            : "cannot make the busy flag " + flag.path() + " (" + reasonText(raised) + ")";
    return withdrawn(host.disk, ticPath, notQueued(link, why));
  }
  const auto appended =
      appendFlowLines(host.spooling, host.handles, place.folder + '/' + place.flowFile, spool.dataPath, ticPath);
  const DosError lowered = flag.lower();
  std::string flagStays;
  if (lowered != DosError::None) flagStays = "its busy flag " + flag.path() + " stays (" + reasonText(lowered) + ")";
  if (appended) {
    return withdrawn(host.disk, ticPath,
                     notQueued(link, appended->text + (flagStays.empty() ? "" : "; " + flagStays)));
  }
  if (!flagStays.empty()) return {true, "queued for " + formatFtnAddress(link) + ", but " + flagStays};
  return {true, std::nullopt};
}

}  // namespace quild::hatch
