/*
 * Reads the upload listing ahead of the run and returns one message for each entry whose copy the
 * download folder would refuse. Each line is split into the caller's word table, its first word is
 * tested as an upload name, and the file at the target path is inspected and judged by its kind
 * and read-only mark. An empty result means that nothing was found to report.
 */
#include "driver/CopyTargets.h"

#include "driver/ListingEntry.h"
#include "runtime/FileProbe.h"
#include "runtime/Termination.h"

namespace quild {

namespace {

using platform::FileKind;

// Why COPY would refuse the target `found`, what to do about it; empty when
// it would not.
std::string refusal(const platform::FileInfo& found) {
  // A target that could not be inspected counts as no refusal, so a failed look adds no message.
  if (found.error != platform::DosError::None) return {};
  switch (found.kind) {
    case FileKind::File:
      return found.readOnly ? "is a read-only file" : "";
    case FileKind::Device:
    case FileKind::Missing:
      return {};
    case FileKind::Folder:
      return "is a folder";
    case FileKind::Link:
    case FileKind::Other:
      break;
  }
  return "is not a plain file";
}

}  // namespace

std::vector<std::string> refusedCopies(RunContext& run, const Settings& settings, WordTable& words) {
  const Text listing = concat(settings.uploadDir, settings.listName);
  std::vector<std::string> lines;
  // The probe would end the run on a listing it may not read; a device is
  // not read before the night.
  const platform::Permissions allowed = run.host.disk.permissions(listing.view());
  if (allowed.kind == FileKind::Device) return lines;
  if (allowed.error == platform::DosError::None && allowed.kind == FileKind::File && !allowed.mayRead) {
    lines.push_back(listing.bytes() + ": " + allowed.path + " may not be read by this user");
    return lines;
  }
  Int16 found;
  fileExists(run.host.disk, run.host.handles, concat(listing, charText(Int16(0))), found);
  if (found == Int16(0)) return lines;
  const Int16 number = run.files.nextFileNumber();
  run.files.openForReading(listing, number);
  Text line;
  for (std::size_t lineNumber = 1; run.files.atEnd(number) == Int16(0); ++lineNumber) {
    checkBreak(run, QuildStatement::CheckListingLine);
    run.files.readLine(number, line);
    Int16 wordCount;
    splitWords(run, line, wordCount, words);
    if (wordCount == Int16(0) || !namesUpload(words[1], settings)) continue;
    // Joined with no separator between, so the folder setting has to bring its own: "C:\DOWN\" and
    // "GAME.ZIP" give "C:\DOWN\GAME.ZIP".
    const std::string target = settings.downloadDir.bytes() + words[1].bytes();
    const platform::FileInfo there = run.host.disk.inspect(target, false);
    const std::string why = refusal(there);
    if (why.empty()) continue;
    // A target of kind File gets this far only when it is read-only, hence the extra advice for
    // that kind alone.
    lines.push_back(listing.bytes() + ':' + std::to_string(lineNumber) + ": " + words[1].bytes() + ": " + target + ' ' +
                    why + " (" + there.path + "), so the copy would fail and the upload stay in " +
                    (settings.uploadDir.empty() ? std::string("the current folder") : settings.uploadDir.bytes()) +
                    " (move it away" + (there.kind == FileKind::File ? ", or make it writable)" : ")"));
  }
  run.files.closeFile(number);
  return lines;
}

}  // namespace quild
