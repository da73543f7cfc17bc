#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Disk.h"
#include "platform/Handles.h"
#include "runtime/Int16.h"
#include "runtime/ShortCopy.h"
#include "runtime/Text.h"

namespace quild {

// The run's open files, each under a file number from 1 to 255, read or
// written a line at a time through a 512-byte buffer.
class TextFiles {
 public:
  static constexpr std::size_t kBufferSize = 512;
  static constexpr std::size_t kLongestLine = 32766;

  TextFiles(platform::Disk& disk, platform::Handles& handles);
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  Int16 nextFileNumber() const;
  void openForReading(const Text& name, Int16 number);
  void openForWriting(const Text& name, Int16 number);
  Int16 atEnd(Int16 number) {
    // The usual case, inline: the next line begins with a byte held already.
    if (const OpenFile* file = openFile(number); file != nullptr && file->mode == Mode::Reading && startsHeldLine(*file)) {
      return Int16(0);
    }
    return atEndReading(number);
  }
  Text readLine(Int16 number);
  // The same into `line`, whose storage is kept from line to line.
  void readLine(Int16 number, Text& line);
  void writeLine(Int16 number, const Text& text);
  // The pieces (texts, parts of texts, literals or other strings) one after
  // the other, as one line. The pieces are put one by one in the caller's
  // code, so that the copy of a piece of fixed length takes the same way
  // every time.
  template <typename... Pieces>
  void writeLine(Int16 number, const Pieces&... pieces) {
    OpenFile& file = fileToWrite(number);
    if (const std::size_t size = (sizeOf(pieces) + ...) + 2; size <= kBufferSize && !file.device) {
      // The usual case, a line of up to a buffer's worth: it goes in whole,
      // into the room past the buffer's 512 bytes where it must, without a
      // look at the room left for each piece; they are written when the line
      // passes them, as when it is put in piece by piece.
      char* at = file.buffer.data() + file.held;
      ((at = copyInto(at, pieces)), ...);
      std::memcpy(at, "\r\n", 2);
      file.held += size;
      if (file.held > kBufferSize) writeFullBuffer(number, file);
      return;
    }
    (put(number, file, pieces), ...);
    endLine(number, file);
  }
  void closeFile(Int16 number);
  // At every end of the run: what is waiting is written, errors or not.
  void closeAll();
  bool holdsOpen(const Text& normalisedName) const;
  // The host file an open file number stands for.
  platform::FileId identity(Int16 number);

 private:
  enum class Mode { Reading, Writing };
  // A file made on DOS ends its lines in CR (or CR LF), one made on Linux in
  // LF; the first line end of a file tells which it is.
  enum class LineEnds : std::uint8_t { Unknown, Dos, Unix };
  struct OpenFile {
    Mode mode;
    int handle;
    bool device;
    platform::FileId id;
    Text name;
    // With room for a line of a buffer's worth past it (writing), and a
    // text's slack past that, so that short pieces go in and out in moves of
    // a fixed size.
    std::array<char, 2 * kBufferSize + kSlack> buffer;
    std::size_t held = 0;
    std::size_t next = 0;
    bool ended = false;
    LineEnds lineEnds = LineEnds::Unknown;
  };

  static constexpr unsigned char kEndMark = 0x1A;

  // The file open under `number`, or none.
  OpenFile* openFile(Int16 number) const {
    const auto slot = static_cast<std::size_t>(number.value());
    return slot - 1 < files_.size() - 1 ? files_[slot].get() : nullptr;
  }
  OpenFile& fileFor(Int16 number);
  Int16 atEndReading(Int16 number);
  // Whether the next byte, which begins a line, is held already and does not
  // end the file's data there (nextLineStart).
  static bool startsHeldLine(const OpenFile& file) {
    return !file.ended && file.next < file.held &&
           (static_cast<unsigned char>(file.buffer[file.next]) != kEndMark || file.device);
  }
  Text checkedName(const Text& name, Int16 number) const;
  void enter(Int16 number, Mode mode, const platform::OpenResult& opened, const Text& name);
  bool nextByte(OpenFile& file, unsigned char& byte);
  // The same where a line begins, where a disk file's end mark ends its data.
  bool nextLineStart(OpenFile& file, unsigned char& byte);
  // The byte just taken is delivered again next: it is still in the buffer,
  // just before `next`.
  static void putBack(OpenFile& file) { --file.next; }
  static std::string_view plainRun(const OpenFile& file);
  // After a CR: whether it ends the line, taking an LF after it along.
  bool endsLineAfterReturn(OpenFile& file, bool afterLineFeed);
  // Inline, since every line written asks for it.
  OpenFile& fileToWrite(Int16 number) {
    OpenFile* const file = openFile(number);
    if (file == nullptr || file->mode != Mode::Writing) [[unlikely]] refuseWriting(file);
    return *file;
  }
  [[noreturn]] static void refuseWriting(const OpenFile* file);
  // Into the buffer; only when it fills up is a call of the system made.
  void put(Int16 number, OpenFile& file, std::string_view bytes) {
    if (bytes.size() > kBufferSize - file.held) return putAcross(number, file, bytes);
    copyShort(file.buffer.data() + file.held, bytes);
    file.held += bytes.size();
  }
  void put(Int16 number, OpenFile& file, PaddedPart bytes) {
    if (bytes.view.size() > kBufferSize - file.held) return putAcross(number, file, bytes.view);
    copyPadded(file.buffer.data() + file.held, bytes.view);
    file.held += bytes.view.size();
  }
  void put(Int16 number, OpenFile& file, const Text& text) { put(number, file, PaddedPart{text.view()}); }
  template <std::size_t N>
  void put(Int16 number, OpenFile& file, const char (&literal)[N]) {
    put(number, file, std::string_view(literal, N - 1));
  }
  static std::size_t sizeOf(std::string_view bytes) { return bytes.size(); }
  static std::size_t sizeOf(PaddedPart bytes) { return bytes.view.size(); }
  static std::size_t sizeOf(const Text& text) { return text.size(); }
  template <std::size_t N>
  static std::size_t sizeOf(const char (&)[N]) {
    return N - 1;
  }
  // Copies a piece to `to`, which has room for it and kSlack bytes past it,
  // and gives the place after it.
  static char* copyInto(char* to, std::string_view bytes) {
    copyShort(to, bytes);
    return to + bytes.size();
  }
  static char* copyInto(char* to, PaddedPart bytes) {
    copyPadded(to, bytes.view);
    return to + bytes.view.size();
  }
  static char* copyInto(char* to, const Text& text) { return copyInto(to, text.part()); }
  template <std::size_t N>
  static char* copyInto(char* to, const char (&literal)[N]) {
    std::memcpy(to, literal, N - 1);
    return to + N - 1;
  }
  void putAcross(Int16 number, OpenFile& file, std::string_view bytes);
  void endLine(Int16 number, OpenFile& file);
  void flushBuffer(Int16 number, OpenFile& file);
  // Writes the buffer's 512 bytes, and moves what a line put past them to
  // the front.
  void writeFullBuffer(Int16 number, OpenFile& file);
  void writeHeld(Int16 number, OpenFile& file, std::size_t count);

  platform::Disk& disk_;
  platform::Handles& handles_;
  // Indexed by file number; 0 is never used.
  std::array<std::unique_ptr<OpenFile>, 256> files_;
};

}  // namespace quild
