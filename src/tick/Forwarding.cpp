/*
 * Passes one received file on to the other links of its area. The links are chosen first, then a
 * TIC and a record are made for each of them, and only when that has worked for all are the
 * records settled, which queues or defers each link. A link that ends up deferred is told on
 * standard error but does not make the call fail.
 */
#include "tick/Forwarding.h"

#include "fileecho/Flush.h"
#include "fileecho/HatchRecords.h"
#include "fileecho/SignalDeferral.h"
#include "tick/ForwardedTic.h"

namespace quild::tick {

fileecho::Result<std::vector<fileecho::FtnAddress>> forwardFile(
    TickRoles& host, platform::Terminal& terminal, const Outbound& outbound, const fileecho::Configuration& config,
    const fileecho::Area& area, const fileecho::ReceivedTic& tic, fileecho::HeldData& data, std::int64_t now) {
  const std::vector<FtnAddress> targets = forwardTargets(area, tic);
  // An empty list is a success: nobody is left to send to, and nothing is recorded.
  if (targets.empty()) return targets;
  const Forwarding forwarding{config.address, now, targets};
  // From the first TIC until every link is queued or left deferred, an
  // ending signal waits: the file is then owed to every link or to none.
  const fileecho::SignalDeferral deferral(host.queue.signals);
  // The callback writes the TIC for one link; all of them share `forwarding`, so they carry the
  // same time and Seenby list.
  const auto recorded = fileecho::recordForLinks(host.queue, outbound.spool, area.tag, targets, data, config.links,
                                                 [&](const FtnAddress& link, const fileecho::LinkSettings& settings) {
                                                   const auto to =
                                                       settings.toLine ? std::optional<FtnAddress>(link) : std::nullopt;
                                                   return forwardedTicText(tic, forwarding, settings.password, to);
                                                 });
  if (const auto* problem = std::get_if<fileecho::Problem>(&recorded)) return *problem;
  std::vector<fileecho::Owed> owed;
  for (const auto& [record, recordPath] : std::get<std::vector<fileecho::Recorded>>(recorded)) {
    // The record's name without its folder; a path with no slash stays whole, since npos + 1 is 0.
    owed.push_back({record, recordPath.substr(recordPath.rfind('/') + 1), true});
  }
  const auto settled = fileecho::settleHatched(host.queue, terminal, outbound.spool, outbound.us, owed);
  // The results are matched to `owed` by position, so the order of the two must stay the same.
  for (std::size_t i = 0; i < settled.size(); ++i) {
    const std::string link = formatFtnAddress(owed[i].record.link);
    const std::string& name = owed[i].record.fileName;
    if (settled[i].outcome.fate == fileecho::Fate::Deferred) {
      terminal.writeError("quild-tick: " + name + " deferred for " + link + ": " + settled[i].outcome.reason + "\n");
    }
    for (const auto& stays : settled[i].stays) {
      terminal.writeError("quild-tick: " + name + " queued for " + link + ", but " + stays + "\n");
    }
  }
  return targets;
}

}  // namespace quild::tick
