#include "driver/ListingWriteBack.h"

#include <array>
#include <limits>
#include <span>

#include "driver/Reasons.h"
#include "platform/DosNames.h"

namespace quild {

namespace {

using platform::DosError;

constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();
// How often the name may change under a write before it counts as a failure.
constexpr int kAttempts = 4;

bool endsLine(std::string_view bytes) { return !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'); }

DosError writeAll(platform::Handles& handles, int handle, std::string_view bytes) {
  const platform::IoResult put = handles.write(handle, bytes);
  if (put.error != DosError::None) return put.error;
  return put.count < bytes.size() ? DosError::DirectoryFull : DosError::None;
}

// The listing's name as the file read is spelled in its folder: one made
// anew takes that spelling, so that a board that writes "files.bbs" finds its
// own listing again, not a second one beside it.
std::string spelledAsRead(platform::Disk& disk, std::string name, const KeptFile& file) {
  const platform::FileInfo found = disk.inspect(name, false);
  if (found.error != DosError::None || found.id != file.id || file.device) return name;
  return std::string(platform::folderPart(name)) + std::string(platform::lastPart(found.path));
}

}  // namespace

ListingWriteBack::ListingWriteBack(const RunContext::Roles& host, std::string name, std::string shown, KeptFile file)
    : host_(host),
      name_(spelledAsRead(host.disk, std::move(name), file)),
      folder_(platform::folderPart(name_)),
      shown_(std::move(shown)),
      file_(file) {}

ListingWriteBack::~ListingWriteBack() { host_.handles.close(file_.handle); }

// Bytes of the file read, from `from` on: `length` of them, or all there are.
// False for a refusal, and for a file that no longer holds them all.
bool ListingWriteBack::readBack(std::uint64_t from, std::uint64_t length, std::string& into, DosError& error) {
  std::array<char, 65536> buffer;
  error = DosError::None;
  while (length > 0) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    const platform::IoResult got = host_.handles.readAt(file_.handle, from, std::span(buffer.data(), wanted));
    if (got.error != DosError::None) {
      error = got.error;
      return false;
    }
    if (got.count == 0) return length == kToTheEnd;
    into.append(buffer.data(), got.count);
    from += got.count;
    if (length != kToTheEnd) length -= got.count;
  }
  return true;
}

ListingOutcome ListingWriteBack::restore(const std::vector<NotedEntry>& kept) {
  ListingOutcome outcome;
  for (const NotedEntry& entry : kept) outcome.keptNames.push_back(entry.fileName);
  if (file_.device) return outcome;
  std::string bytes;
  DosError error = DosError::None;
  for (const NotedEntry& entry : kept) {
    if (!readBack(entry.start, entry.end - entry.start, bytes, error)) {
      outcome.failed = true;
      reportFailure("its lines to keep could not be read again", error, {});
      return outcome;
    }
    // The last line of a file may have no line end; the lines after it must
    // not continue it.
    if (!endsLine(bytes)) bytes += lineEnd();
  }
  std::uint64_t taken = file_.dataEnd;
  for (int round = 0; round < kAttempts; ++round) {
    const std::size_t before = bytes.size();
    if (!readBack(taken, kToTheEnd, bytes, error)) {
      outcome.failed = true;
      reportFailure("what was added to it during the run could not be read", error, bytes);
      return outcome;
    }
    taken += bytes.size() - before;
    outcome.added = outcome.added || bytes.size() > before;
    if (round > 0 && bytes.empty()) return outcome;
    bool tookOldPlace = false;
    error = place(bytes, tookOldPlace);
    if (error != DosError::None) {
      outcome.failed = true;
      reportFailure(bytes.empty() ? "the lines of the uploads done could not be taken out of it"
                                  : "its lines to keep could not be written back",
                    error, bytes);
      return outcome;
    }
    // What another program appended to the old file after it was read and
    // before its name went follows into the file now at the name.
    if (!tookOldPlace) return outcome;
    bytes.clear();
  }
  // Only a file that grows at every look gets here; what it gained last
  // stays in the old file, which nobody finds by its name any more.
  return outcome;
}

DosError ListingWriteBack::place(const std::string& bytes, bool& tookOldPlace) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const platform::FileInfo now = host_.disk.inspect(name_, false);
    if (now.error == DosError::None && now.kind == platform::FileKind::File && now.id == file_.id) {
      // The batch file's DEL did not run: the lines done must not stay.
      if (now.readOnly) return DosError::AccessDenied;
      tookOldPlace = true;
      if (bytes.empty()) {
        // As its batch line would have; the look above and this are two
        // steps, which only a program that replaces the listing in between
        // could come between.
        const DosError removed = host_.disk.remove(name_);
        return removed != DosError::None ? removed : host_.spooling.syncFolderOf(name_);
      }
      const Made made = makeFile(bytes, true);
      if (!made.lookAgain) return made.error;
      tookOldPlace = false;
      continue;
    }
    if (now.error == DosError::FileNotFound) {
      if (bytes.empty()) return DosError::None;
      const Made made = makeFile(bytes, false);
      if (!made.lookAgain) return made.error;
      continue;
    }
    if (now.error != DosError::None) return now.error;
    // A link, a folder or the like where the listing was is left as it is.
    if (now.kind != platform::FileKind::File) return DosError::AccessDenied;
    return bytes.empty() ? DosError::None : appendTo(bytes);
  }
  return DosError::FileExists;
}

// A file complete and on the disk before it has its name, so that the name
// never leads to half a listing.
ListingWriteBack::Made ListingWriteBack::makeFile(const std::string& bytes, bool replacing) {
  const platform::OpenResult made = host_.spooling.createUnnamed(folder_);
  if (made.error != DosError::None) return {made.error};
  // Whoever could read and write the listing can do so again; where that
  // fails, the file keeps the mode it was made with.
  host_.handles.copyPermissions(file_.handle, made.handle);
  DosError error = writeAll(host_.handles, made.handle, bytes);
  if (error == DosError::None) error = host_.handles.sync(made.handle);
  if (error != DosError::None) {
    host_.spooling.discardUnnamed(made.handle);
    return {error};
  }
  const DosError named = replacing ? host_.spooling.replaceFile(made.handle, name_, file_.id)
                                   : host_.spooling.nameFile(made.handle, name_);
  if (named != DosError::None) {
    host_.spooling.discardUnnamed(made.handle);
    const bool changed = named == DosError::FileExists || (replacing && named == DosError::FileNotFound);
    return {changed ? DosError::None : named, changed};
  }
  host_.handles.close(made.handle);
  return {host_.spooling.syncFolderOf(name_)};
}

// One write at the end of the board's new listing, cut back when it fails,
// so that the listing holds all of it or none.
DosError ListingWriteBack::appendTo(const std::string& bytes) {
  const platform::OpenResult opened = host_.spooling.openToAppend(name_);
  if (opened.error != DosError::None) return opened.error;
  std::string piece;
  char last = '\n';
  if (opened.size > 0 && host_.handles.readAt(opened.handle, opened.size - 1, std::span(&last, 1)).count == 1 &&
      !endsLine(std::string_view(&last, 1))) {
    piece = lineEnd();
  }
  piece += bytes;
  DosError error = writeAll(host_.handles, opened.handle, piece);
  if (error == DosError::None) error = host_.handles.sync(opened.handle);
  if (error != DosError::None) host_.handles.truncate(opened.handle, opened.size);
  host_.handles.close(opened.handle);
  return error;
}

void ListingWriteBack::reportFailure(std::string_view what, DosError error, const std::string& bytes) {
  // A read that found fewer bytes than were there: the file was cut short.
  const std::string reason =
      error == DosError::None ? "it was cut short during the run" : std::string(reasonText(error));
  std::string said =
      "quild: " + shown_ + ": " + std::string(what) + " (" + hostPathOf(host_.disk, name_) + ": " + reason + ")";
  if (bytes.empty()) {
    said += '\n';
  } else {
    said += "; here they are:\n" + bytes;
    if (!endsLine(bytes)) said += '\n';
  }
  host_.terminal.writeError(said);
}

}  // namespace quild
