#include "tick/Toss.h"

#include <optional>

#include "fileecho/Reasons.h"
#include "fileecho/ReceivedTic.h"
#include "fileecho/UtcDate.h"
#include "fileecho/WholeFile.h"
#include "platform/DosNames.h"
#include "tick/ArrivedFile.h"
#include "tick/BadFolder.h"
#include "tick/Filing.h"
#include "tick/ForwardedTic.h"
#include "tick/Forwarding.h"

namespace quild::tick {

using fileecho::Problem;
using fileecho::ReceivedTic;
using platform::DosError;

namespace {

constexpr std::int64_t kSecondsAnHour = 3600;
constexpr std::int64_t kNanosecondsASecond = 1'000'000'000;

// The entries of the inbound that a TIC's reasons name, open: closed when
// it goes.
class Opened {
 public:
  Opened(TickRoles& host, OpenEntry entry) : host_(host), entry_(std::move(entry)) {}
  ~Opened() { host_.queue.handles.close(entry_.file.handle); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  const OpenEntry& operator*() const { return entry_; }
  const OpenEntry* operator->() const { return &entry_; }

 private:
  TickRoles& host_;
  OpenEntry entry_;
};

// What a TIC's log line begins with.
std::string heading(std::int64_t now, const ReceivedTic* tic, const std::string& ticName) {
  const std::string area = tic && tic->area ? *tic->area : "?";
  const std::string file = tic && tic->file ? *tic->file : ticName;
  const std::string from = tic && tic->from ? formatFtnAddress(tic->from->address) : "?";
  return fileecho::logDateText(now) + ' ' + area + ' ' + file + " from " + from + ": ";
}

// What a log line says of the links a file went on to, after `lead`; a
// filed file that went to no link says nothing of it.
std::string forwardedText(const std::vector<FtnAddress>& targets, const std::string& lead) {
  if (targets.empty()) return lead.empty() ? "forwarded to no link" : "";
  std::string text = lead + "forwarded to";
  for (const auto& target : targets) text += ' ' + formatFtnAddress(target);
  return text;
}

}  // namespace

Outcome Toss::tossTic(const AreaFolder& inbound, Inbound kind, const std::string& ticName) {
  const auto problem = [&](const std::string& text) {
    terminal.writeError("quild-tick: " + inbound.path + "/" + ticName + ": " + text + "\n");
    return Outcome::Problem;
  };
  platform::OpenResult opened = host.folders.openEntry(inbound.handle, ticName);
  if (opened.error == DosError::FileNotFound) return Outcome::Done;  // taken meanwhile
  if (opened.error == DosError::AccessDenied &&
      host.folders.entryKind(inbound.handle, ticName) != platform::FileKind::File) {
    terminal.writeOutput(heading(now, nullptr, ticName) + "bad: " + fileecho::quotedValue(ticName) +
                         " is no ordinary file, and stays in the inbound untouched\n");
    return Outcome::Bad;
  }
  if (opened.error != DosError::None) return problem("cannot read it (" + fileecho::reasonText(opened.error) + ")");
  const Opened ticEntry(host, {ticName, opened});
  const fileecho::WholeFile bytes = fileecho::readOpenFile(host.queue.handles, opened, fileecho::kLargestTic);
  if (bytes.error != DosError::None) return problem("cannot read it (" + fileecho::reasonText(bytes.error) + ")");

  const auto read = fileecho::readReceivedTic(bytes.bytes);
  const ReceivedTic* tic = std::get_if<ReceivedTic>(&read);
  const std::string head = heading(now, tic, ticName);
  // The TIC, with the file of its name when it is there, to the bad folder.
  const auto bad = [&](const std::string& reason, const std::optional<OpenEntry>& file) {
    if (dryRun) {
      terminal.writeOutput(head + "bad: " + reason + " (a dry run: left where it is)\n");
      return Outcome::Bad;
    }
    if (auto moved = moveToBad(host, inbound.handle, folders.bad.handle, *ticEntry, file, reason)) {
      problem(moved->text);
    }
    terminal.writeOutput(head + "bad: " + reason + "\n");
    return Outcome::Bad;
  };
  const auto badWithFile = [&](const std::string& reason, const std::optional<std::string>& entry) {
    if (!entry) return bad(reason, std::nullopt);
    platform::OpenResult file = host.folders.openEntry(inbound.handle, *entry);
    if (file.error == DosError::FileNotFound ||
        (file.error == DosError::AccessDenied &&
         host.folders.entryKind(inbound.handle, *entry) != platform::FileKind::File)) {
      return bad(reason, std::nullopt);  // what is no ordinary file stays
    }
    if (file.error != DosError::None) {
      return problem("bad (" + reason + "), but " + *entry + " cannot be read (" + fileecho::reasonText(file.error) +
                     "), so both stay");
    }
    const Opened fileEntry(host, {*entry, file});
    return bad(reason, *fileEntry);
  };
  if (!tic) return bad(std::get<fileecho::BadTic>(read).reason, std::nullopt);
  if (auto refused = acceptTic(*tic, config, kind)) return badWithFile(refused->reason, *tic->file);

  const platform::FolderNames names = host.folders.list(inbound.handle);
  if (names.error != DosError::None)
    return problem("cannot list the inbound (" + fileecho::reasonText(names.error) + ")");
  const Arrival arrival = findArrival(host.folders, host.queue.handles, inbound.handle, names.names, *tic);
  if (const auto* wrong = std::get_if<WrongArrival>(&arrival)) return badWithFile(wrong->reason.reason, wrong->entry);
  if (const auto* unreadable = std::get_if<Unreadable>(&arrival)) return problem(unreadable->reason);
  std::optional<Opened> file;
  if (const auto* arrived = std::get_if<Arrived>(&arrival)) file.emplace(host, OpenEntry{arrived->name, arrived->file});
  const FiledKey key = filedKey(*tic->area, *tic->file, *tic->crc);
  const auto area = folders.area(*tic->area);
  if (const auto* missing = std::get_if<Problem>(&area)) return problem(missing->text);
  const auto& folder = std::get<std::optional<AreaFolder>>(area);
  const fileecho::Area& configured = *config.area(*tic->area);
  // The TIC goes last, once what it brought is filed or spooled, and recorded.
  const auto finish = [&](const std::string& outcome) {
    if (auto unrecorded = record.add(host, key)) return problem(unrecorded->text);
    DosError error = host.folders.removeEntry(inbound.handle, ticName, opened.id);
    if (error == DosError::None) error = host.folders.syncFolder(inbound.handle);
    if (error != DosError::None) {
      // A later run finds it done and takes it as a duplicate.
      return problem("done, but the TIC cannot be removed (" + fileecho::reasonText(error) + ")");
    }
    terminal.writeOutput(head + outcome + "\n");
    return Outcome::Done;
  };
  // The filed file passed on from the area's folder; what the log line says
  // of it and where it was filed.
  const auto forwardFiled = [&](const std::string& filedAs) -> Outcome {
    auto data = fileecho::readDataFile(host.queue, outbound.spool, folder->path, filedName(host, *folder, *tic));
    if (const auto* unread = std::get_if<Problem>(&data)) return problem("filed, but not forwarded: " + unread->text);
    const auto sent =
        forwardFile(host, terminal, outbound, config, configured, *tic, std::get<fileecho::HeldData>(data), now);
    if (const auto* unsent = std::get_if<Problem>(&sent)) return problem("filed, but not forwarded: " + unsent->text);
    return finish("filed in " + folder->path + filedAs + forwardedText(std::get<std::vector<FtnAddress>>(sent), ", "));
  };
  // A duplicate and its file leave the inbound; nothing else changes.
  const auto duplicate = [&](const OpenEntry* sent) {
    if (!dryRun) {
      DosError error = sent ? host.folders.removeEntry(inbound.handle, sent->name, sent->file.id) : DosError::None;
      if (error == DosError::None) error = host.folders.removeEntry(inbound.handle, ticName, opened.id);
      if (error == DosError::None) error = host.folders.syncFolder(inbound.handle);
      if (error != DosError::None) {
        return problem("a duplicate, but it cannot be removed (" + fileecho::reasonText(error) + ")");
      }
    }
    terminal.writeOutput(head + "duplicate\n");
    return Outcome::Done;
  };
  if (const auto* notYet = std::get_if<NotYet>(&arrival)) {
    // Filed already, perhaps by a run that ended before its TIC went.
    if (record.contains(key) && !notYet->partly) return duplicate(nullptr);
    if (!notYet->partly && folder && !dryRun && filedAlready(host, *folder, *tic)) {
      // Moved into the area by a run that ended before it was recorded.
      if (auto unlisted = listInArea(host, *folder, *tic, config.listing)) {
        return problem("filed, but not listed: " + unlisted->text);
      }
      return forwardFiled("");
    }
    // Counted from when the TIC came in: binkd gives it the sender's
    // modification time.
    const std::int64_t waited = now - opened.changed / kNanosecondsASecond;
    if (!notYet->partly && waited >= config.missingFileHours * kSecondsAnHour) {
      return bad("the file has not arrived in " + std::to_string(config.missingFileHours) + " hours", std::nullopt);
    }
    terminal.writeOutput(head + "waiting for the file\n");
    return Outcome::Waiting;
  }
  if (record.contains(key)) return duplicate(&**file);
  if (dryRun) {
    const std::string passed = forwardedText(forwardTargets(configured, *tic), folder ? ", " : "");
    terminal.writeOutput(head + "would be " + (folder ? "filed in " + folder->path : std::string()) + passed +
                         " (a dry run: nothing changed)\n");
    return Outcome::Done;
  }
  if (!folder) {
    // Passed on: nothing stays here but the spool's copy.
    const OpenEntry& sent = **file;
    platform::OpenResult again = host.folders.openEntry(inbound.handle, sent.name);
    if (again.error != DosError::None)
      return problem("cannot read " + sent.name + " (" + fileecho::reasonText(again.error) + ")");
    fileecho::HeldData data(host.queue,
                            {inbound.path + "/" + sent.name, *tic->file, sent.file.size, sent.file.modified, *tic->crc},
                            again.handle);
    if (again.id != sent.file.id) return problem(sent.name + " changed while it was read");
    const auto passed = forwardFile(host, terminal, outbound, config, configured, *tic, data, now);
    if (const auto* unsent = std::get_if<Problem>(&passed)) return problem("not forwarded: " + unsent->text);
    DosError error = host.folders.removeEntry(inbound.handle, sent.name, sent.file.id);
    if (error == DosError::None) error = host.folders.syncFolder(inbound.handle);
    // The next run forwards it again, in place of what this one queued.
    if (error != DosError::None)
      return problem("forwarded, but " + sent.name + " cannot be removed (" + fileecho::reasonText(error) + ")");
    return finish(forwardedText(std::get<std::vector<FtnAddress>>(passed), ""));
  }
  const auto filed =
      fileArrival(host, inbound.handle, **file, *folder, *tic, config.honoursReplaces(*tic->area), config.listing);
  if (const auto* failed = std::get_if<Problem>(&filed)) return problem(failed->text);
  const Filed& done = std::get<Filed>(filed);
  // The TIC stays, and a later run lists the file it finds filed.
  if (done.listing) return problem("filed, but not listed: " + done.listing->text);
  std::string replaced;
  for (const auto& name : done.replaced) replaced += ", replacing " + name;
  return forwardFiled(replaced);
}

}  // namespace quild::tick
