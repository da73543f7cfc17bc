/*
 * Keeps the record of filed files in step on the disk and in memory. Reading fills a list in the
 * order of the lines, which decides what a trim drops, and a set of the same keys, which answers
 * whether a file is known. Adding writes and syncs the line first and only then changes the list
 * and the set, so memory never claims a file whose line could not be written. When the list grows
 * too long, its newest part goes into a new file that replaces the record.
 */
#include "tick/FiledRecord.h"

#include <charconv>

#include "fileecho/HexDigits.h"
#include "fileecho/Reasons.h"
#include "fileecho/WholeFile.h"
#include "platform/DosNames.h"

namespace quild::tick {

using fileecho::Problem;
using platform::DosError;

namespace {

constexpr std::string_view kTrimmedName = ".quild-tick.filed.new";

// Takes exactly eight hex digits in either letter case. The end test refuses text such as
// "1A2B3C4G", where the conversion stops early without an error.
std::optional<std::uint32_t> hexWord(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.size() != 8 || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Problem writeProblem(const std::string& path, DosError error) {
  return Problem{"cannot write the record of filed files " + path + " (" + fileecho::reasonText(error) + ")"};
}

}  // namespace

// Upper case on both names makes keys equal however a TIC spells them; the comparison itself is
// exact.
FiledKey filedKey(std::string_view area, std::string_view file, std::uint32_t crc) {
  return {platform::dosUpperCase(area), platform::dosUpperCase(file), crc};
}

std::string recordLine(const FiledKey& key) {
  return key.area + ' ' + key.file + ' ' + fileecho::upperHex(key.crc, 8) + '\n';
}

std::vector<FiledKey> readRecordLines(std::string_view bytes) {
  std::vector<FiledKey> keys;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    // A tail without its LF is dropped even if it looks complete.
    if (end == std::string_view::npos) break;  // cut short
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    const auto first = line.find(' ');
    // With no first blank the search starts at npos and finds nothing, so the test of `second`
    // below covers that case too. In "NEWFILES GAME.ZIP 1A2B3C4D" the blanks are at 8 and 17, and
    // the Crc starts at 18.
    const auto second = line.find(' ', first == std::string_view::npos ? first : first + 1);
    // An empty area or an empty file name makes the line no key.
    if (first == 0 || second == std::string_view::npos || second == first + 1) continue;
    const auto crc = hexWord(line.substr(second + 1));
    if (!crc) continue;
    keys.push_back({std::string(line.substr(0, first)), std::string(line.substr(first + 1, second - first - 1)), *crc});
  }
  return keys;
}

fileecho::Result<FiledRecord> FiledRecord::read(TickRoles& host, const std::string& folder, int handle) {
  FiledRecord record;
  record.folder_ = folder;
  record.handle_ = handle;
  const platform::OpenResult opened = host.folders.openEntry(handle, kRecordName);
  // The empty record keeps `endsWithLine_` true, and the file itself is made by the first add.
  if (opened.error == DosError::FileNotFound) return record;
  const std::string path = folder + "/" + std::string(kRecordName);
  if (opened.error != DosError::None) {
    return Problem{"cannot read the record of filed files " + path + " (" + fileecho::reasonText(opened.error) + ")"};
  }
  const fileecho::WholeFile file = fileecho::readOpenFile(host.queue.handles, opened);
  host.queue.handles.close(opened.handle);
  if (file.error != DosError::None) {
    return Problem{"cannot read the record of filed files " + path + " (" + fileecho::reasonText(file.error) + ")"};
  }
  record.order_ = readRecordLines(file.bytes);
  // Remembered because the parsed keys no longer show whether the last line was cut short, which
  // add needs to know.
  record.endsWithLine_ = file.bytes.empty() || file.bytes.back() == '\n';
  record.keys_.insert(record.order_.begin(), record.order_.end());
  return record;
}

std::optional<Problem> FiledRecord::add(TickRoles& host, const FiledKey& key) {
  const std::string path = folder_ + "/" + std::string(kRecordName);
  const platform::OpenResult opened = host.queue.spooling.openToAppend(path);
  if (opened.error != DosError::None) return writeProblem(path, opened.error);
  // After a line a crash cut short, the new one begins a line of its own.
  std::string line = opened.size > 0 && !endsWithLine_ ? "\n" : "";
  line += recordLine(key);
  const platform::IoResult written = host.queue.handles.write(opened.handle, line);
  DosError error = written.error;
  // A write that stops short without an error is taken as a full disk, so that it is not mistaken
  // for a whole line.
  if (error == DosError::None && written.count != line.size()) error = DosError::DirectoryFull;
  if (error == DosError::None) error = host.queue.handles.sync(opened.handle);
  // No part of a line stays behind to spoil the next one.
  if (error != DosError::None) host.queue.handles.truncate(opened.handle, opened.size);
  host.queue.handles.close(opened.handle);
  if (error != DosError::None) return writeProblem(path, error);
  // Set only on success: after a failure the file is cut back to its old end, for which the old
  // value still holds.
  endsWithLine_ = true;
  order_.push_back(key);
  keys_.insert(key);
  // With 20000 keys held, the next add makes 20001 and trims to 10000. The new key is already on
  // the disk by then, so a problem from here concerns the trim and not the key.
  if (order_.size() > kMostFiled) return trim(host);
  return std::nullopt;
}

// The newest lines written into a new record that takes the old one's place.
std::optional<Problem> FiledRecord::trim(TickRoles& host) {
  const std::string path = folder_ + "/" + std::string(kRecordName);
  std::string bytes;
  // Going back this far from the end needs at least kKeptAfterTrim keys, which the one call from
  // add ensures.
  for (auto key = order_.end() - static_cast<std::ptrdiff_t>(kKeptAfterTrim); key != order_.end(); ++key) {
    bytes += recordLine(*key);
  }
  host.folders.removeEntry(handle_, kTrimmedName, host.folders.openEntry(handle_, kTrimmedName).id);
  const platform::OpenResult made = host.folders.createEntry(handle_, kTrimmedName);
  if (made.error != DosError::None) return writeProblem(path, made.error);
  const platform::IoResult written = host.queue.handles.write(made.handle, bytes);
  DosError error = written.error;
  if (error == DosError::None && written.count != bytes.size()) error = DosError::DirectoryFull;
  // The new file is synced before it takes the record's name, so that a crash cannot leave a
  // record with lines missing from it.
  if (error == DosError::None) error = host.queue.handles.sync(made.handle);
  if (error == DosError::None)
    error = host.folders.place(made.handle, handle_, kTrimmedName, handle_, kRecordName, true).error;
  host.queue.handles.close(made.handle);
  if (error == DosError::None) error = host.folders.syncFolder(handle_);
  if (error != DosError::None) return writeProblem(path, error);
  // The old keys leave memory only now; after a failure the list is still too long, and the next
  // add tries the trim again.
  order_.erase(order_.begin(), order_.end() - static_cast<std::ptrdiff_t>(kKeptAfterTrim));
  // Built anew from the list, since a dropped line may hold a key that a kept line holds too.
  keys_ = std::set<FiledKey>(order_.begin(), order_.end());
  return std::nullopt;
}

}  // namespace quild::tick
