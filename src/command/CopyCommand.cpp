#include "command/CopyCommand.h"

#include <optional>
#include <string>

#include "command/DosNames.h"
#include "command/Words.h"
#include "platform/DosNames.h"

namespace quild::command {

namespace {

using platform::CopyFailure;
using platform::DosError;
using platform::FileInfo;
using platform::FileKind;

constexpr std::string_view kCopied = "        1 file(s) copied";
constexpr std::string_view kNoneCopied = "        0 file(s) copied";

// A name that can only mean a folder: "C:", "C:\DL\", ".", "..".
bool namesFolder(std::string_view name) {
  const std::string_view last = lastPart(name);
  return last.empty() || last == "." || last == "..";
}

// The copy's target as a file's name: a folder gets the source's name inside
// it. Nothing, with `refusal` set, when it names no place for a file.
std::optional<std::string> targetFile(Session& session, std::string_view target, std::string_view source,
                                      std::string& refusal) {
  const FileInfo there = session.host.disk.inspect(target, true);
  if (there.error == DosError::InvalidDrive) {
    refusal = "Invalid drive";
    return std::nullopt;
  }
  if (there.error == DosError::None && there.kind == FileKind::Folder) return joinName(target, lastPart(source));
  if (namesFolder(target)) {
    refusal = "Path not found";
    return std::nullopt;
  }
  return std::string(target);
}

std::string failureMessage(CopyFailure failure, std::string_view source) {
  switch (failure) {
    case CopyFailure::ReadFailed:
      return "Read error - " + std::string(source);
    case CopyFailure::InvalidDrive:
      return "Invalid drive";
    case CopyFailure::PathNotFound:
      return "Path not found";
    case CopyFailure::ReadOnly:
      return "Access denied";
    case CopyFailure::SameFile:
      return "File cannot be copied onto itself";
    case CopyFailure::NotReplaceable:
      return "Duplicate file name";
    case CopyFailure::DiskFull:
      return "Insufficient disk space";
    case CopyFailure::Interrupted:
      return "Interrupted";
    case CopyFailure::CreateFailed:
    case CopyFailure::None:
      break;
  }
  return "File creation error";
}

struct Outcome {
  std::optional<std::string> refusal;
  std::string target;  // the file the copy went, or was to go, to
};

// Copies one file: the source is opened once and checked by what the open
// gave, so an upload that is a link, a FIFO or a device is refused.
Outcome copyFile(Session& session, std::string_view source, const FileInfo& found, std::string_view target) {
  if (found.error != DosError::None || found.kind == FileKind::Folder || found.kind == FileKind::Device) {
    return {"File not found - " + std::string(source), std::string(target)};
  }
  std::string refusal;
  const auto file = targetFile(session, target, source, refusal);
  if (!file) return {refusal, std::string(target)};
  const platform::OpenResult opened = session.host.disk.open(source);
  if (opened.error == DosError::FileNotFound || opened.error == DosError::PathNotFound) {
    return {"File not found - " + std::string(source), *file};
  }
  if (opened.error != DosError::None) return {"Access denied - " + std::string(source), *file};
  const platform::CopyResult copied = session.host.disk.copy(opened.handle, *file, session.copies);
  session.host.handles.close(opened.handle);
  if (copied.failure != CopyFailure::None) return {failureMessage(copied.failure, source), *file};
  if (copied.copy != platform::FileId{}) session.copies.insert(copied.copy);
  return {std::nullopt, *file};
}

// The file a name led to, when the host could tell.
std::optional<platform::FileId> fileOf(const FileInfo& found) {
  if (found.error != DosError::None || found.kind == FileKind::Folder) return std::nullopt;
  return found.id;
}

// The source of a copy that did not arrive may be the only copy there is: a
// DEL must not take it. It is held by the file it is, when the host can tell,
// and by its name as written, so that a file that turns up there later is
// not deleted unseen either. Its unit opens: the lines that would announce
// it do not run.
void copyFailed(Session& session, const std::string& source, const FileInfo& found, std::string_view target,
                std::string_view reason) {
  const CopyHold why{CopyHold::Cause::Copy, "its copy to " + std::string(target) + " failed (" + std::string(reason) + ")"};
  const auto file = fileOf(found);
  session.holds.hold(source, why);
  if (file) session.holds.hold(*file, why);
  session.unit.open(source, file, false);
}

}  // namespace

void copyCommand(Session& session, std::string_view tail) {
  const auto words = splitWords(tail);
  if (words.empty()) {
    session.refuse("Required parameter missing");
    return;
  }
  const std::string& source = words[0];
  const FileInfo found = session.host.disk.inspect(source, false);
  if (words.size() > 2) {
    session.refuse("Too many parameters");
    copyFailed(session, source, found, words[1], "Too many parameters");
    return;
  }
  const Outcome outcome = copyFile(session, source, found, words.size() == 2 ? words[1] : ".");
  if (outcome.refusal) session.refuse(*outcome.refusal);
  session.say(outcome.refusal ? kNoneCopied : kCopied);
  if (outcome.refusal) {
    copyFailed(session, source, found, outcome.target, *outcome.refusal);
  } else {
    session.holds.lift(source);
    session.holds.lift(found.id);
    session.unit.open(source, fileOf(found), true);
  }
}

void copyNotRun(Session& session, std::string_view tail, std::string_view reason) {
  const auto words = splitWords(tail);
  if (words.empty()) return;
  const std::string target = words.size() >= 2 ? words[1] : ".";
  copyFailed(session, words[0], session.host.disk.inspect(words[0], false), target, reason);
}

}  // namespace quild::command
