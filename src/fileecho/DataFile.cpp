/*
 * Opens the file to hatch, reads it through once for its size and CRC, and keeps it open in a
 * HeldData that later hands out the descriptor to link from. Whether a spool copy is made is
 * decided from the file's owner and mode before the reading, so that one pass can both sum and
 * copy. A reading counts only when the file's state is the same before and after it. copyInstead
 * runs the same reading again later and compares its result with the first one.
 */
#include "fileecho/DataFile.h"

#include <utility>
#include <vector>

#include "fileecho/Crc32.h"
#include "fileecho/Reasons.h"
#include "platform/DosNames.h"

namespace quild::fileecho {

namespace {

using platform::DosError;

constexpr std::size_t kChunk = 1 << 16;
constexpr std::int64_t kNanoseconds = 1'000'000'000;

// `name` in the folder `folder` as written: a host folder takes "/", a DOS
// one "\", and a bare drive or a folder that ends in a separator nothing.
std::string inFolder(const std::optional<std::string>& folder, std::string_view name) {
  if (!folder || folder->empty()) return std::string(name);
  const char last = folder->back();
  // A bare drive must stay bare: "C:" gives "C:NAME", in that drive's current folder, while a
  // separator would name its root.
  if (last == ':' || platform::isSeparator(last)) return *folder + std::string(name);
  return *folder + (folder->front() == '/' ? '/' : '\\') + std::string(name);
}

// Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string_view lastPart(std::string_view path) { return path.substr(path.rfind('/') + 1); }

struct Reading {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// The bytes of the open file `handle` from its start to its end, written to
// `copy` as well when there is one.
Result<Reading> readThrough(const QueueRoles& host, int handle, int copy, const std::string& name) {
  Crc32 crc;
  Reading reading;
  std::vector<char> chunk(kChunk);
  while (true) {
    // Reading at an explicit offset starts at byte 0 whatever was read before, which is what lets
    // the same handle be read again.
    const platform::IoResult got = host.handles.readAt(handle, reading.size, chunk);
    if (got.error != DosError::None) return Problem{"cannot read " + name + " (" + reasonText(got.error) + ")"};
    if (got.count == 0) break;
    const std::string_view bytes(chunk.data(), got.count);
    crc.update(bytes);
    reading.size += got.count;
    if (copy < 0) continue;
    const platform::IoResult put = host.handles.write(copy, bytes);
    if (put.error != DosError::None || put.count != bytes.size()) {
      // A write that stops short without an error of its own is reported as DirectoryFull, so that
      // the message has a reason to give.
      const DosError error = put.error == DosError::None ? DosError::DirectoryFull : put.error;
      return Problem{"cannot copy " + name + " into the spool (" + reasonText(error) + ")"};
    }
  }
  reading.crc = crc.value();
  return reading;
}

// The size is held against the bytes actually counted as well, so a reading that ended early or
// late does not pass even when both states agree.
bool sameState(const platform::FileState& before, const platform::FileState& after, std::uint64_t size) {
  return before.size == size && after.size == size && before.modifiedNanoseconds == after.modifiedNanoseconds;
}

// Whether the download itself can stand in the spool: nobody but this user
// may change its bytes, and binkd's group may read them.
bool linkable(const platform::FileState& state, const platform::Sharing& sharing) {
  // The system applies the group bits to a member of the file's group and does not fall back on
  // those of others: with the sharing group, mode 0604 is unreadable to it and 0640 readable.
  const bool groupReads = state.group == sharing.group ? (state.mode & 040) != 0 : (state.mode & 04) != 0;
  return state.ownedByUs && (state.mode & 022) == 0 && groupReads;
}

std::int64_t unixSeconds(std::int64_t nanoseconds) {
  // Division truncates towards zero, so times before 1970 need one less: -1 nanosecond gives 0 - 1
  // = -1, and -1'000'000'000 has no remainder and stays -1.
  return nanoseconds / kNanoseconds - (nanoseconds % kNanoseconds < 0 ? 1 : 0);
}

// Reads the open file `handle` until one reading finds it unchanged from
// start to end, each into a new copy in the spool when `copying`: that
// reading, and the copy that goes with it.
Result<std::pair<Reading, int>> steadyReading(const QueueRoles& host, SpoolFolders& spool, int handle, bool copying,
                                              const std::string& name, platform::FileState& state) {
  for (int reading = 0; reading < kDataReadings; ++reading) {
    int copy = -1;
    if (copying) {
      // The spool must exist before spool.spool is dereferenced on the next line.
      if (auto problem = makeSpool(host, spool)) return *std::move(problem);
      const platform::OpenResult made = host.spooling.createUnnamed(*spool.spool, spool.sharing);
      if (made.error != DosError::None) {
        return Problem{"cannot copy " + name + " into the spool (" + reasonText(made.error) + ")"};
      }
      copy = made.handle;
    }
    const auto read = readThrough(host, handle, copy, name);
    const platform::FileState after = host.spooling.fileState(handle);
    const auto* done = std::get_if<Reading>(&read);
    if (done && after.error == DosError::None && sameState(state, after, done->size)) {
      return std::pair{*done, copy};
    }
    // This reading did not count, so its copy goes before the next round makes a fresh one;
    // otherwise old and new bytes would mix or the handle would leak.
    if (copy >= 0) host.spooling.discardUnnamed(copy);
    if (!done) return std::get<Problem>(read);
    if (after.error != DosError::None) return Problem{"cannot read " + name + " (" + reasonText(after.error) + ")"};
    // The state found after this reading is the one the next must match. As `state` is the
    // caller's variable, it ends up describing the reading that was accepted.
    state = after;
  }
  return Problem{name + " changed while it was read, " + std::to_string(kDataReadings) +
                 " times: it is still being written"};
}

}  // namespace

bool listablePath(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

HeldData::~HeldData() {
  if (copy_ >= 0) host_.spooling.discardUnnamed(copy_);
  if (handle_ >= 0) host_.handles.close(handle_);
}

// The handles are exchanged for -1, so that the destructor of the moved-from object closes and
// discards nothing that the new one now owns.
HeldData::HeldData(HeldData&& other) noexcept
    : host_(other.host_),
      file_(std::move(other.file_)),
      handle_(std::exchange(other.handle_, -1)),
      copy_(std::exchange(other.copy_, -1)) {}

std::optional<Problem> HeldData::copyInstead(SpoolFolders& spool) {
  platform::FileState state = host_.spooling.fileState(handle_);
  if (state.error != DosError::None) {
    return Problem{"cannot read " + file_.path + " (" + reasonText(state.error) + ")"};
  }
  const auto read = steadyReading(host_, spool, handle_, true, file_.path, state);
  if (const auto* problem = std::get_if<Problem>(&read)) return *problem;
  const auto& [reading, copy] = std::get<std::pair<Reading, int>>(read);
  // The size and CRC of the first reading may already have been used, so a copy with other bytes
  // cannot take its place. It is discarded here because copy_ does not own it yet.
  if (reading.size != file_.size || reading.crc != file_.crc) {
    host_.spooling.discardUnnamed(copy);
    return Problem{file_.path + " changed while it was hatched"};
  }
  copy_ = copy;
  return std::nullopt;
}

Result<HeldData> readDataFile(const QueueRoles& host, SpoolFolders& spool, const std::optional<std::string>& folder,
                              std::string_view name) {
  if (!platform::isPlainName(name)) return Problem{"not a plain DOS file name (8.3), which a TIC file can name"};
  const std::string fullName = inFolder(folder, name);
  const platform::OpenResult opened = host.disk.open(fullName);
  if (opened.error != DosError::None) {
    return Problem{"cannot read " + fullName + " (" + reasonText(opened.error) + ")"};
  }
  // From here on `held` owns the handle, and every early return below closes it. Size, time and
  // CRC are filled in once a reading has succeeded.
  HeldData held(host, {opened.path, std::string(lastPart(opened.path)), 0, opened.modified, 0}, opened.handle);
  if (opened.isDevice) return Problem{fullName + " is a device, not a file"};
  const DataFile& file = held.file();
  if (!platform::isPlainName(file.name)) {
    return Problem{"its name on disk, " + file.name + ", is not a plain DOS file name (8.3)"};
  }
  if (!listablePath(file.path)) {
    return Problem{"its path " + file.path + " holds a control code, which a flow file cannot list"};
  }
  platform::FileState state = host.spooling.fileState(opened.handle);
  if (state.error != DosError::None) return Problem{"cannot read " + fullName + " (" + reasonText(state.error) + ")"};
  // A linkable download is only read, which leaves `copy` at -1 and makes source() give the
  // download's own handle.
  const auto read = steadyReading(host, spool, opened.handle, !linkable(state, spool.sharing), fullName, state);
  if (const auto* problem = std::get_if<Problem>(&read)) return *problem;
  const auto& [reading, copy] = std::get<std::pair<Reading, int>>(read);
  held.file_.size = reading.size;
  held.file_.crc = reading.crc;
  held.file_.modified = unixSeconds(state.modifiedNanoseconds);
  held.copy_ = copy;
  return held;
}

}  // namespace quild::fileecho
