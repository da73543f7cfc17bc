#include "fileecho/BoardListing.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "fileecho/ListingLine.h"
#include "fileecho/Reasons.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

constexpr std::size_t kChunk = 1 << 16;
// How often a listing that the board changes while it is replaced is read
// again before it is given up, a little longer apart each time, so that the
// board can finish what it is writing: 0.2 seconds in all.
constexpr int kAttempts = 5;
constexpr int kPauseMilliseconds = 20;

std::string folderOf(const std::string& path) { return path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)); }

// The bytes that went in, or why not all did.
DosError written(const platform::IoResult& put, std::size_t size) {
  if (put.error != DosError::None) return put.error;
  return put.count == size ? DosError::None : DosError::DirectoryFull;
}

// Everything the open file holds from `offset` on.
DosError readFrom(platform::Handles& handles, int handle, std::uint64_t offset, std::string& bytes) {
  std::array<char, kChunk> chunk{};
  for (;;) {
    const platform::IoResult got = handles.readAt(handle, offset + bytes.size(), chunk);
    if (got.error != DosError::None) return got.error;
    if (got.count == 0) return DosError::None;
    bytes.append(chunk.data(), got.count);
  }
}

// What one attempt at the listing came to, when no problem.
enum class Attempt : std::uint8_t { Done, Changed };

class ListingFile {
 public:
  ListingFile(const QueueRoles& host, const std::string& path) : host_(host), path_(path) {}

  ListingOutcome put(std::string_view name, const std::string& line);

 private:
  Result<Attempt> attempt(std::string_view name, const std::string& line);
  Result<Attempt> append(int handle, std::uint64_t size, const std::string& bytes);
  Result<Attempt> replace(const platform::OpenResult& current, std::uint64_t size, const std::string& bytes);
  Result<Attempt> exchange(const platform::OpenResult& current, std::uint64_t size, int made);
  // "cannot write to the listing /srv/bbs/DL/FILES.BBS (access denied)"
  Problem problem(const std::string& what, DosError error) const {
    return Problem{"cannot " + what + " the listing " + path_ + " (" + reasonText(error) + ")"};
  }

  const QueueRoles& host_;
  std::string path_;
  bool listed_ = false;
};

ListingOutcome ListingFile::put(std::string_view name, const std::string& line) {
  for (int tried = 0; tried < kAttempts; ++tried) {
    if (tried > 0) host_.clock.sleepFor(kPauseMilliseconds * tried);
    const auto outcome = attempt(name, line);
    if (const auto* refused = std::get_if<Problem>(&outcome)) return {listed_, *refused};
    if (std::get<Attempt>(outcome) == Attempt::Done) return {true, std::nullopt};
  }
  return {false, Problem{"the listing " + path_ + " changed each time it was read, " + std::to_string(kAttempts) +
                         " times; it stays as it is"}};
}

Result<Attempt> ListingFile::attempt(std::string_view name, const std::string& line) {
  const platform::OpenResult opened = host_.spooling.openToAppend(path_);
  if (opened.error != DosError::None) return problem("write to", opened.error);
  path_ = opened.path;
  std::string listing;
  Result<Attempt> outcome = Attempt::Done;
  if (const DosError error = readFrom(host_.handles, opened.handle, 0, listing); error != DosError::None) {
    outcome = problem("read", error);
  } else if (const ListingUpdate update = updatedListing(listing, name, line); update.whole) {
    outcome = replace(opened, listing.size(), update.bytes);
  } else {
    outcome = append(opened.handle, listing.size(), update.bytes);
  }
  host_.handles.close(opened.handle);
  return outcome;
}

Result<Attempt> ListingFile::append(int handle, std::uint64_t size, const std::string& bytes) {
  const platform::IoResult put = host_.handles.write(handle, bytes);
  DosError error = written(put, bytes.size());
  if (error == DosError::None) error = host_.handles.sync(handle);
  if (error == DosError::None) error = host_.spooling.syncFolderOf(path_);
  if (error == DosError::None) return Attempt::Done;
  Problem refused = problem("write to", error);
  // What went in is taken back, unless the board appended after it (the
  // write lands at the end, wherever that is by then).
  std::string after;
  const std::string_view ours = std::string_view(bytes).substr(0, put.count);
  if (readFrom(host_.handles, handle, size, after) != DosError::None || after != ours) {
    if (!ours.empty()) refused.text += "; part of the line may stay";
  } else if (const DosError cut = host_.handles.truncate(handle, size); cut != DosError::None) {
    refused.text += "; part of the line may stay (" + reasonText(cut) + ")";
  }
  return refused;
}

Result<Attempt> ListingFile::replace(const platform::OpenResult& current, std::uint64_t size,
                                     const std::string& bytes) {
  const platform::OpenResult made = host_.spooling.createUnnamed(folderOf(path_));
  if (made.error != DosError::None) return problem("write a new copy of", made.error);
  DosError error = written(host_.handles.write(made.handle, bytes), bytes.size());
  if (error == DosError::None) error = host_.handles.copyPermissions(current.handle, made.handle);
  if (error == DosError::None) error = host_.handles.sync(made.handle);
  if (error != DosError::None) {
    host_.spooling.discardUnnamed(made.handle);
    return problem("replace", error);
  }
  return exchange(current, size, made.handle);
}

// The new listing, complete and on the disk, in the old one's place: only
// while the old one is still the file that was read and as long as it was.
Result<Attempt> ListingFile::exchange(const platform::OpenResult& current, std::uint64_t size, int made) {
  std::array<char, 1> beyond{};
  const platform::IoResult grown = host_.handles.readAt(current.handle, size, beyond);
  DosError error = grown.error;
  if (error == DosError::None && grown.count == 0) error = host_.spooling.replaceFile(made, path_, current.id);
  if (error != DosError::None || grown.count != 0) {
    host_.spooling.discardUnnamed(made);
    // The board appended since the read, or put another file in its place.
    const bool changed = grown.count != 0 || error == DosError::FileExists || error == DosError::FileNotFound;
    if (changed) return Attempt::Changed;
    return problem("replace", error);
  }
  listed_ = true;
  // What the board wrote into the old one since that last look goes over.
  error = host_.spooling.carryOver(current.handle, size, made);
  Result<Attempt> outcome = Attempt::Done;
  if (error != DosError::None) {
    outcome = Problem{"the listing " + path_ + " may lack what was added to the old one meanwhile (" +
                      reasonText(error) + ")"};
  } else if (error = host_.spooling.syncFolderOf(path_); error != DosError::None) {
    outcome = Problem{"the listing " + path_ + " may not be on the disk yet (" + reasonText(error) + ")"};
  }
  host_.handles.close(made);
  return outcome;
}

}  // namespace

std::string listingBeside(const std::string& dataPath, const std::string& listing) {
  return folderOf(dataPath) + '/' + listing;
}

ListingOutcome listFile(const QueueRoles& host, const std::string& path, std::string_view name,
                        std::string_view description) {
  return ListingFile(host, path).put(name, listingLine(name, description));
}

}  // namespace quild::fileecho
