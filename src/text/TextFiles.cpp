/*
 * Reads and writes text files by number, a line at a time, through a buffer kept with each open
 * file. The open methods check name and number, open the host file and enter it in files_; from
 * then on the entry owns the handle until the file is closed. Reads take single bytes from
 * nextByte, which refills the buffer, while writes collect in it until flushBuffer sends them on.
 * Written bytes may therefore wait until closeFile or closeAll, and a host error may show only
 * then.
 */
#include "text/TextFiles.h"

#include <algorithm>
#include <new>

#include "process/DeviceErrors.h"
#include "text/FileNames.h"

namespace quild {

namespace {

using platform::DosError;

constexpr unsigned char kEndMark = 0x1A;

bool validNumber(Int16 number) { return number >= Int16(1) && number <= Int16(255); }

// Opening for reading: what each refusal of the host becomes.
Error readRefusal(DosError error) {
  // Critical errors are sorted out first; otherwise the default below would report them as a
  // missing file.
  if (platform::isCriticalError(error)) return deviceError(error);
  switch (error) {
    case DosError::PathNotFound:
      return Error::PathNotFound;
    case DosError::AccessDenied:
      return Error::PathFileAccessError;
    case DosError::SharingViolation:
      return Error::PermissionDenied;
    case DosError::InvalidDrive:
      return Error::DeviceUnavailable;
    default:
      return Error::FileNotFound;
  }
}

// Opening for writing an existing file, and creating a new one.
Error writeRefusal(DosError error) {
  if (platform::isCriticalError(error)) return deviceError(error);
  switch (error) {
    case DosError::PathNotFound:
      return Error::PathNotFound;
    case DosError::AccessDenied:
      return Error::PathFileAccessError;
    case DosError::SharingViolation:
      return Error::PermissionDenied;
    case DosError::InvalidDrive:
      return Error::DeviceUnavailable;
    default:
      return Error::TooManyFiles;
  }
}

}  // namespace

TextFiles::TextFiles(platform::Host& host) : host_(host) {}

TextFiles::~TextFiles() { closeAll(); }

Int16 TextFiles::nextFileNumber() const {
  std::int16_t number = 1;
  // Finds the first gap, which needs files_ walked in rising order: with 1, 2 and 4 open the
  // answer is 3. With all of 1 to 255 open it is 256, which checkedName refuses.
  for (const auto& [open, file] : files_) {
    if (open != number) break;
    ++number;
  }
  return Int16(number);
}

// The order of the checks decides which error is raised when several apply: a bad name comes
// before a bad number, and that before a number in use.
Text TextFiles::checkedName(const Text& name, Int16 number) const {
  if (name.empty()) raise(Error::BadFileNameOrNumber);
  Text normalised = normaliseName(name, host_);
  if (hasPattern(normalised)) raise(Error::BadFileName);
  if (!validNumber(number)) raise(Error::BadFileNameOrNumber);
  if (files_.count(number.value()) != 0) raise(Error::FileAlreadyOpen);
  return normalised;
}

void TextFiles::enter(Int16 number, Mode mode, const platform::OpenResult& opened, const Text& name) {
  // Until the entry exists nothing else owns the open handle, so it is closed here when memory for
  // the entry runs out.
  try {
    files_.emplace(number.value(), OpenFile{mode, opened.handle, opened.isDevice, name, {}});
  } catch (const std::bad_alloc&) {
    host_.close(opened.handle);
    raise(Error::OutOfMemory);
  }
}

void TextFiles::openForReading(const Text& name, Int16 number) {
  const Text normalised = checkedName(name, number);
  const auto opened = host_.open(normalised.view(), platform::Access::Read);
  if (opened.error != DosError::None) raise(readRefusal(opened.error));
  enter(number, Mode::Reading, opened, normalised);
}

void TextFiles::openForWriting(const Text& name, Int16 number) {
  const Text normalised = checkedName(name, number);
  // Refuses a file that is open under another number, whether for reading or writing. Opening for
  // reading makes no such test.
  if (holdsOpen(normalised)) raise(Error::FileAlreadyOpen);
  auto opened = host_.open(normalised.view(), platform::Access::Write);
  // Only a missing file is created; create yields no handle, so the file is then opened as an
  // existing one would be.
  if (opened.error == DosError::FileNotFound) {
    const DosError created = host_.create(normalised.view());
    if (created != DosError::None) raise(writeRefusal(created));
    opened = host_.open(normalised.view(), platform::Access::Write);
  }
  if (opened.error != DosError::None) raise(writeRefusal(opened.error));
  enter(number, Mode::Writing, opened, normalised);
}

TextFiles::OpenFile& TextFiles::fileFor(Int16 number) {
  const auto found = files_.find(number.value());
  if (found == files_.end()) raise(Error::BadFileNameOrNumber);
  return found->second;
}

// Leaves by raising on every path, so callers need no return after it.
void TextFiles::failTransfer(DosError error) const {
  if (platform::isCriticalError(error)) raise(deviceError(error));
  raise(error == DosError::SharingViolation ? Error::PermissionDenied : Error::PathFileAccessError);
}

bool TextFiles::nextByte(OpenFile& file, unsigned char& byte) {
  // A byte put back goes out before the end is looked at, so it is still delivered once the file
  // has ended. A negative value means none is waiting, which leaves 0 free to be a real byte.
  if (file.putBack >= 0) {
    byte = static_cast<unsigned char>(file.putBack);
    file.putBack = -1;
    return true;
  }
  if (file.ended) return false;
  if (file.next == file.held) {
    const auto got = host_.read(file.handle, file.buffer);
    if (got.error != DosError::None) failTransfer(got.error);
    file.held = got.count;
    file.next = 0;
    if (file.held == 0) {
      file.ended = true;
      return false;
    }
  }
  byte = static_cast<unsigned char>(file.buffer[file.next++]);
  // On a disk file the end mark hides whatever follows it, and `ended` makes that lasting. A
  // device delivers the same code as data.
  if (byte == kEndMark && !file.device) {
    file.ended = true;
    return false;
  }
  return true;
}

Int16 TextFiles::atEnd(Int16 number) {
  OpenFile& file = fileFor(number);
  if (file.mode != Mode::Reading) raise(Error::BadFileMode);
  unsigned char byte;
  if (!nextByte(file, byte)) return Int16(-1);
  // The test has to take a byte to learn whether there is one; giving it back lets readLine start
  // with it.
  file.putBack = byte;
  return Int16(0);
}

Text TextFiles::readLine(Int16 number) {
  if (!validNumber(number)) raise(Error::BadFileNameOrNumber);
  OpenFile& file = fileFor(number);
  if (file.mode != Mode::Reading) raise(Error::InputPastEndOfFile);
  unsigned char byte;
  if (!nextByte(file, byte)) raise(Error::InputPastEndOfFile);
  std::string line;
  bool afterLineFeed = false;
  do {
    // A CR ends the line unless an LF came just before it, and an LF alone is data. So A CR LF B
    // reads as two lines, but A LF CR B as one line of four codes.
    if (byte == '\r' && !afterLineFeed) {
      unsigned char following;
      if (nextByte(file, following) && following != '\n') file.putBack = following;
      break;
    }
    // Goes on to the loop's condition, which fetches the next byte. afterLineFeed stays as it was,
    // so a NUL between LF and CR changes nothing.
    if (byte == 0) continue;
    // Tested before the byte is added, so a line of exactly kLongestLine codes still passes.
    if (line.size() == kLongestLine) raise(Error::IllegalFunctionCall);
    try {
      line += static_cast<char>(byte);
    } catch (const std::bad_alloc&) {
      raise(Error::OutOfStringSpace);
    }
    afterLineFeed = byte == '\n';
  } while (nextByte(file, byte));
  return Text(line);
}

void TextFiles::writeLine(Int16 number, const Text& text) {
  if (!validNumber(number)) raise(Error::BadFileNameOrNumber);
  OpenFile& file = fileFor(number);
  if (file.mode != Mode::Writing) raise(Error::BadFileMode);
  const auto put = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      // A full buffer is written only when another byte needs room, so one that a line fills
      // exactly stays held. CR LF may fall on both sides of a flush.
      if (file.held == kBufferSize) flushBuffer(number, file);
      const std::size_t room = std::min(kBufferSize - file.held, bytes.size());
      std::copy_n(bytes.data(), room, file.buffer.data() + file.held);
      file.held += room;
      bytes.remove_prefix(room);
    }
  };
  put(text.view());
  put("\r\n");
  if (file.device) flushBuffer(number, file);
}

void TextFiles::flushBuffer(Int16 number, OpenFile& file) {
  // Comes before the test for held bytes, so a pending cut is made even when nothing was written.
  // The flag is cleared first, so it is tried once only.
  if (file.emptyPending) {
    file.emptyPending = false;
    if (const DosError cut = host_.truncate(file.handle); cut != DosError::None) failTransfer(cut);
  }
  if (file.held == 0) return;
  const auto written = host_.write(file.handle, std::string_view(file.buffer.data(), file.held));
  if (written.error != DosError::None) failTransfer(written.error);
  if (written.count < file.held) {
    // The bytes that found room stay; the file is closed at once.
    host_.close(file.handle);
    // This destroys the entry that `file` refers to, so neither this method nor its callers may
    // touch it afterwards; the raise sees to that.
    files_.erase(number.value());
    raise(Error::DiskFull);
  }
  file.held = 0;
}

void TextFiles::closeFile(Int16 number) {
  const auto found = files_.find(number.value());
  // Closing a number that is not open does nothing.
  if (found == files_.end()) return;
  OpenFile& file = found->second;
  if (file.mode == Mode::Writing) flushBuffer(number, file);
  const DosError closed = host_.close(file.handle);
  // The entry goes before a failed close is reported, so the number is free again either way.
  files_.erase(found);
  if (closed != DosError::None) failTransfer(closed);
}

void TextFiles::closeAll() {
  while (!files_.empty()) {
    const Int16 number(files_.begin()->first);
    try {
      // Each pass removes one entry, here or in the handler, so the loop ends. The handler looks
      // the number up again because a full disk has already closed the file and erased it.
      closeFile(number);
    } catch (const Failure&) {
      // The run is ending already; the file is closed whatever its write said.
      if (const auto left = files_.find(number.value()); left != files_.end()) {
        host_.close(left->second.handle);
        files_.erase(left);
      }
    }
  }
}

// Compares codes exactly apart from separators, so both names must have been through
// normaliseName, which settles case and directory.
bool TextFiles::holdsOpen(const Text& normalisedName) const {
  // "\" and "/" separate alike, so either spelling names the same file.
  const auto sameName = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const bool separators = (a[i] == '\\' || a[i] == '/') && (b[i] == '\\' || b[i] == '/');
      if (a[i] != b[i] && !separators) return false;
    }
    return true;
  };
  for (const auto& [number, file] : files_) {
    if (sameName(file.name.view(), normalisedName.view())) return true;
  }
  return false;
}

}  // namespace quild
