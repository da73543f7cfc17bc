#include "command/CopyCommand.h"

#include <optional>
#include <string>

#include "command/DosNames.h"
#include "command/Words.h"
#include "platform/FileCopy.h"
#include "platform/HostFiles.h"

namespace quild::command {

namespace {

using platform::CopyFailure;
using platform::DosError;
using platform::FileKind;
using platform::HostName;

constexpr std::string_view kCopied = "        1 file(s) copied";
constexpr std::string_view kNoneCopied = "        0 file(s) copied";

// Where the copy goes, or why it cannot go anywhere.
struct Destination {
  std::string path;
  bool device = false;
  std::string refusal;
};

Destination refused(std::string message) { return {{}, false, std::move(message)}; }

// A name that can only mean a folder: "C:", "C:\DL\", ".", "..".
bool namesFolder(std::string_view name) {
  const std::string_view last = lastPart(name);
  return last.empty() || last == "." || last == "..";
}

Destination fileDestination(const HostName& target) {
  if (target.error == DosError::None && target.device) return {target.path, true, {}};
  if (target.error != DosError::None && target.error != DosError::FileNotFound) return refused("Path not found");
  const FileKind kind = platform::kindOf(target.path);
  if (kind != FileKind::Missing && kind != FileKind::File) return refused("File creation error");
  return {target.path, false, {}};
}

Destination destinationFor(const Session& session, std::string_view targetName, std::string_view sourceName) {
  const HostName target = session.names.map(targetName);
  if (target.error == DosError::InvalidDrive) return refused("Invalid drive");
  if (target.error == DosError::None && !target.device && platform::kindOf(target.path) == FileKind::Directory) {
    return fileDestination(session.names.map(joinName(targetName, lastPart(sourceName))));
  }
  if (namesFolder(targetName)) return refused("Path not found");
  return fileDestination(target);
}

std::optional<std::string> failureMessage(CopyFailure failure, std::string_view sourceName) {
  switch (failure) {
    case CopyFailure::None:
      return std::nullopt;
    case CopyFailure::ReadFailed:
      return "Read error - " + std::string(sourceName);
    case CopyFailure::DiskFull:
      return "Insufficient disk space";
    case CopyFailure::CreateFailed:
      break;
  }
  return "File creation error";
}

// The copy's target as a name: a folder gets the source's name inside it.
std::string copyTargetName(const Session& session, std::string_view targetName, std::string_view sourceName) {
  const HostName target = session.names.map(targetName);
  if (target.error == DosError::None && !target.device && platform::kindOf(target.path) == FileKind::Directory) {
    return joinName(targetName, lastPart(sourceName));
  }
  return std::string(targetName);
}

// Copies one file; the message when it could not.
std::optional<std::string> copyFile(const Session& session, const HostName& source, std::string_view sourceName,
                                    std::string_view targetName) {
  if (source.error != DosError::None || source.device || platform::kindOf(source.path) != FileKind::File) {
    return "File not found - " + std::string(sourceName);
  }
  const Destination target = destinationFor(session, targetName, sourceName);
  if (!target.refusal.empty()) return target.refusal;
  if (target.device) return failureMessage(platform::copyIntoDevice(source.path, target.path), sourceName);
  if (platform::sameFile(source.path, target.path)) return "File cannot be copied onto itself";
  if (platform::isReadOnly(target.path)) return "Access denied";
  return failureMessage(platform::copyReplacing(source.path, target.path), sourceName);
}

}  // namespace

void copyCommand(Session& session, std::string_view tail) {
  const auto words = splitWords(tail);
  if (words.empty() || words.size() > 2) {
    session.say(words.empty() ? "Required parameter missing" : "Too many parameters");
    return;
  }
  const std::string& sourceName = words[0];
  const std::string targetWord = words.size() == 2 ? words[1] : ".";
  const HostName source = session.names.map(sourceName);
  const auto refusal = copyFile(session, source, sourceName, targetWord);
  if (refusal) session.say(*refusal);
  session.say(refusal ? kNoneCopied : kCopied);
  // The upload may now be the only copy there is: a DEL must not take it.
  if (source.error != DosError::None || source.device) return;
  if (refusal) {
    session.holds.hold(source.path, {copyTargetName(session, targetWord, sourceName), *refusal});
  } else {
    session.holds.lift(source.path);
  }
}

}  // namespace quild::command
