#include "runtime/TextFiles.h"

#include <algorithm>
#include <new>
#include <span>

#include "runtime/ByteBlocks.h"
#include "runtime/FileNames.h"

namespace quild {

namespace {

using platform::DosError;

bool validNumber(Int16 number) { return number >= Int16(1) && number <= Int16(255); }

}  // namespace

TextFiles::TextFiles(platform::Disk& disk, platform::Handles& handles) : disk_(disk), handles_(handles) {}

TextFiles::~TextFiles() { closeAll(); }

Int16 TextFiles::nextFileNumber() const {
  std::int16_t number = 1;
  while (number < static_cast<std::int16_t>(files_.size()) && files_[static_cast<std::size_t>(number)]) ++number;
  return Int16(number);
}

Text TextFiles::checkedName(const Text& name, Int16 number) const {
  if (name.empty()) raise(Error::BadFileNameOrNumber);
  Text normalised = normaliseName(name, disk_);
  if (hasPattern(normalised)) raise(Error::BadFileName);
  if (!validNumber(number)) raise(Error::BadFileNameOrNumber);
  if (files_[static_cast<std::size_t>(number.value())]) raise(Error::FileAlreadyOpen);
  return normalised;
}

void TextFiles::enter(Int16 number, Mode mode, const platform::OpenResult& opened, const Text& name) {
  try {
    files_[static_cast<std::size_t>(number.value())] =
        std::make_unique<OpenFile>(OpenFile{mode, opened.handle, opened.isDevice, opened.id, name, {}});
    files_[static_cast<std::size_t>(number.value())]->openedSize = opened.size;
  } catch (const std::bad_alloc&) {
    handles_.close(opened.handle);
    raise(Error::OutOfMemory);
  }
}

void TextFiles::openForReading(const Text& name, Int16 number) {
  const Text normalised = checkedName(name, number);
  const auto opened = disk_.open(normalised.view());
  if (opened.error != DosError::None) raiseRefusal<Operation::Read>(opened.error);
  enter(number, Mode::Reading, opened, normalised);
}

void TextFiles::openForWriting(const Text& name, Int16 number) {
  const Text normalised = checkedName(name, number);
  if (holdsOpen(normalised)) raise(Error::FileAlreadyOpen);
  // Made new every time, so that nothing of another file, nor a file that a
  // link at its name leads to, is ever written.
  const auto opened = disk_.createNew(normalised.view());
  if (opened.error != DosError::None) raiseRefusal<Operation::Create>(opened.error);
  enter(number, Mode::Writing, opened, normalised);
}

TextFiles::OpenFile& TextFiles::fileFor(Int16 number) {
  if (!validNumber(number) || !files_[static_cast<std::size_t>(number.value())]) raise(Error::BadFileNameOrNumber);
  return *files_[static_cast<std::size_t>(number.value())];
}

bool TextFiles::nextByte(OpenFile& file, unsigned char& byte) {
  if (file.ended) return false;
  if (file.next == file.held) {
    file.base += file.held;
    file.held = 0;
    file.next = 0;
    const auto got = handles_.read(file.handle, std::span(file.buffer.data(), kBufferSize));
    if (got.error != DosError::None) raiseRefusal<Operation::Transfer>(got.error);
    file.held = got.count;
    file.next = 0;
    if (file.held == 0) {
      file.ended = true;
      return false;
    }
  }
  byte = static_cast<unsigned char>(file.buffer[file.next++]);
  return true;
}

// DOS marks the end of a text file with 1Ah after its last line; only there,
// where a line would begin, does it end a disk file's data. Inside a line it
// is a byte like any other, so that one byte of an upload's description
// cannot hide the entries after it.
bool TextFiles::nextLineStart(OpenFile& file, unsigned char& byte) {
  if (!nextByte(file, byte)) return false;
  if (byte != kEndMark || file.device) return true;
  file.ended = true;
  file.endMarked = true;
  return false;
}

Int16 TextFiles::atEndReading(Int16 number) {
  OpenFile& file = fileFor(number);
  if (file.mode != Mode::Reading) raise(Error::BadFileMode);
  unsigned char byte;
  if (!nextLineStart(file, byte)) return Int16(-1);
  putBack(file);
  return Int16(0);
}

// The bytes from the next one on that a line takes as they are: up to the
// first CR, LF or NUL, or the end of the buffer.
PaddedPart TextFiles::plainRun(const OpenFile& file) {
  const PaddedPart held = file.buffer.part(file.next, file.ended ? 0 : file.held - file.next);
  std::size_t stop = 0;
  // All three bytes lie below 0Eh; most bytes do not, and are passed over
  // sixty-four at a time.
  while ((stop += findBelow(held.substr(stop), '\r' + 1)) < held.size()) {
    const auto byte = static_cast<unsigned char>(held.view()[stop]);
    if (byte == '\r' || byte == '\n' || byte == 0) break;
    ++stop;
  }
  return held.substr(0, stop);
}

Text TextFiles::readLine(Int16 number) {
  Text line;
  readLine(number, line);
  return line;
}

void TextFiles::readLine(Int16 number, Text& line) {
  if (!validNumber(number)) raise(Error::BadFileNameOrNumber);
  OpenFile& file = fileFor(number);
  if (file.mode != Mode::Reading) raise(Error::InputPastEndOfFile);
  unsigned char byte;
  if (!startsHeldLine(file)) {
    if (!nextLineStart(file, byte)) raise(Error::InputPastEndOfFile);
    putBack(file);
  }
  line.clear();
  bool afterLineFeed = false;
  for (;;) {
    if (const PaddedPart run = plainRun(file); !run.empty()) {
      if (line.size() + run.size() > kLongestLine) raise(Error::IllegalFunctionCall);
      line.append(run);
      file.next += run.size();
      afterLineFeed = false;
    }
    // The usual line end, CR LF of a DOS file, both in the buffer.
    if (!file.ended && file.next + 1 < file.held && file.buffer[file.next] == '\r' && file.buffer[file.next + 1] == '\n' &&
        file.lineEnds != LineEnds::Unix && !afterLineFeed) {
      file.lineEnds = LineEnds::Dos;
      file.next += 2;
      break;
    }
    if (!nextByte(file, byte)) break;
    if (byte == '\n' && file.lineEnds != LineEnds::Dos) {
      file.lineEnds = LineEnds::Unix;
      break;
    }
    if (byte == '\r' && endsLineAfterReturn(file, afterLineFeed)) break;
    if (byte == 0) continue;
    if (line.size() == kLongestLine) raise(Error::IllegalFunctionCall);
    line.append(static_cast<char>(byte));
    afterLineFeed = byte == '\n';
  }
}

// On DOS a CR ends the line unless it follows LFs, and an LF right after it
// belongs to that line end; in a Linux file only a CR right before an LF goes
// with the line end, and any other CR is part of the line.
bool TextFiles::endsLineAfterReturn(OpenFile& file, bool afterLineFeed) {
  if (file.lineEnds != LineEnds::Unix && afterLineFeed) return false;
  unsigned char following;
  const bool more = nextByte(file, following);
  const bool lineFeed = more && following == '\n';
  if (more && !lineFeed) putBack(file);
  if (file.lineEnds == LineEnds::Unix) return lineFeed;
  file.lineEnds = LineEnds::Dos;
  return true;
}

void TextFiles::refuseWriting(const OpenFile* file) {
  raise(file == nullptr ? Error::BadFileNameOrNumber : Error::BadFileMode);
}

void TextFiles::putAcross(Int16 number, OpenFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    if (file.held == kBufferSize) flushBuffer(number, file);
    const std::size_t room = std::min(kBufferSize - file.held, bytes.size());
    std::copy_n(bytes.data(), room, file.buffer.data() + file.held);
    file.held += room;
    bytes.remove_prefix(room);
  }
}

void TextFiles::endLine(Int16 number, OpenFile& file) {
  putAcross(number, file, "\r\n");
  if (file.device) flushBuffer(number, file);
}

void TextFiles::writeLine(Int16 number, const Text& text) { writePieces(number, text.part()); }

void TextFiles::flushBuffer(Int16 number, OpenFile& file) {
  if (file.held == 0) return;
  writeHeld(number, file, file.held);
  file.held = 0;
}

void TextFiles::writeFullBuffer(Int16 number, OpenFile& file) {
  writeHeld(number, file, kBufferSize);
  file.held -= kBufferSize;
  file.buffer.moveToStart(kBufferSize, file.held);
}

// The first `count` bytes of the buffer, to the file.
void TextFiles::writeHeld(Int16 number, OpenFile& file, std::size_t count) {
  const auto written = handles_.write(file.handle, std::string_view(file.buffer.data(), count));
  if (written.error != DosError::None) raiseRefusal<Operation::Transfer>(written.error);
  if (written.count < count) {
    // The bytes that found room stay; the file is closed at once.
    handles_.close(file.handle);
    files_[static_cast<std::size_t>(number.value())].reset();
    raise(Error::DiskFull);
  }
}

void TextFiles::closeFile(Int16 number) {
  if (!validNumber(number) || !files_[static_cast<std::size_t>(number.value())]) return;
  auto& slot = files_[static_cast<std::size_t>(number.value())];
  if (slot->mode == Mode::Writing) flushBuffer(number, *slot);
  const DosError closed = handles_.close(slot->handle);
  slot.reset();
  if (closed != DosError::None) raiseRefusal<Operation::Transfer>(closed);
}

void TextFiles::closeAll() {
  for (std::size_t number = 1; number < files_.size(); ++number) {
    if (!files_[number]) continue;
    try {
      closeFile(Int16(static_cast<std::int16_t>(number)));
    } catch (const Failure&) {
      // The run is ending already; the file is closed whatever its write said.
      if (files_[number]) {
        handles_.close(files_[number]->handle);
        files_[number].reset();
      }
    }
  }
}

std::uint64_t TextFiles::position(Int16 number) {
  const OpenFile& file = fileFor(number);
  if (file.mode != Mode::Reading) raise(Error::BadFileMode);
  return file.base + file.next;
}

KeptFile TextFiles::keepOpen(Int16 number) {
  fileFor(number);
  auto& slot = files_[static_cast<std::size_t>(number.value())];
  if (slot->mode != Mode::Reading) raise(Error::BadFileMode);
  KeptFile kept{slot->handle, slot->id, slot->device, slot->base + slot->held, slot->lineEnds == LineEnds::Unix};
  if (slot->endMarked) kept.dataEnd = std::max(kept.dataEnd, slot->openedSize);
  slot.reset();
  return kept;
}

platform::FileId TextFiles::identity(Int16 number) { return fileFor(number).id; }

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
  for (const auto& file : files_) {
    if (file && sameName(file->name.view(), normalisedName.view())) return true;
  }
  return false;
}

}  // namespace quild
