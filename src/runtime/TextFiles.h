#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Disk.h"
#include "platform/Handles.h"
#include "runtime/Int16.h"
#include "runtime/PaddedBytes.h"
#include "runtime/Text.h"

namespace quild {

// A file being read that its file number let go of while still open: its
// new owner reads it by the handle, and closes it.
struct KeptFile {
  int handle = -1;
  platform::FileId id{};
  bool device = false;
  // How far the reads of the run took it: the bytes that came from the
  // host, and where an end mark ended the data first, at least the size the
  // file had when it was opened.
  std::uint64_t dataEnd = 0;
  bool linuxLineEnds = false;  // its first line end was an LF alone
};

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
  // the other, as one line. A line is a text, so more than the longest text
  // is "Illegal function call", and nothing of it is written.
  template <typename... Pieces>
  void writeLine(Int16 number, const Pieces&... pieces) {
    writePieces(number, pieceOf(pieces)...);
  }
  void closeFile(Int16 number);
  // A file being read: where in the file the next byte a read delivers
  // stands.
  std::uint64_t position(Int16 number);
  // Frees the number of a file being read as closeFile does, but hands its
  // open handle over instead of closing it.
  KeptFile keepOpen(Int16 number);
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
    // text's slack past that, so that short pieces go in and out in copies of
    // a fixed size.
    PaddedBuffer<2 * kBufferSize> buffer;
    std::size_t held = 0;
    std::size_t next = 0;
    bool ended = false;
    LineEnds lineEnds = LineEnds::Unknown;
    // Reading: where in the file the buffer's first byte stands, the size
    // the open found, and whether the end mark ended the data.
    std::uint64_t base = 0;
    std::uint64_t openedSize = 0;
    bool endMarked = false;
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
  static PaddedPart plainRun(const OpenFile& file);
  // After a CR: whether it ends the line, taking an LF after it along.
  bool endsLineAfterReturn(OpenFile& file, bool afterLineFeed);
  // Inline, since every line written asks for it.
  OpenFile& fileToWrite(Int16 number) {
    OpenFile* const file = openFile(number);
    if (file == nullptr || file->mode != Mode::Writing) [[unlikely]] refuseWriting(file);
    return *file;
  }
  [[noreturn]] static void refuseWriting(const OpenFile* file);
  // A piece of a line: padded bytes, copied in blocks of a fixed size, or
  // any other bytes.
  static PaddedPart pieceOf(const Text& text) { return text.part(); }
  static PaddedPart pieceOf(PaddedPart bytes) { return bytes; }
  static std::string_view pieceOf(std::string_view bytes) { return bytes; }
  template <std::size_t N>
  static std::string_view pieceOf(const char (&literal)[N]) {
    return {literal, N - 1};
  }
  template <typename... Pieces>
  void writePieces(Int16 number, Pieces... pieces) {
    const std::size_t size = (pieces.size() + ...);
    if (size > Text::kMaxLength) raise(Error::IllegalFunctionCall);
    OpenFile& file = fileToWrite(number);
    if (size + 2 <= kBufferSize && !file.device) {
      // The usual case, a line of up to a buffer's worth: it goes in whole,
      // into the room past the buffer's 512 bytes where it must, without a
      // look at the room left for each piece; they are written when the line
      // passes them, as when it is put in piece by piece. The pieces are
      // copied one by one in the caller's code, so that the copy of a piece
      // of fixed length takes the same way every time.
      file.held = file.buffer.copyIn(file.held, pieces..., std::string_view("\r\n"));
      if (file.held > kBufferSize) writeFullBuffer(number, file);
      return;
    }
    (putAcross(number, file, std::string_view(pieces.data(), pieces.size())), ...);
    endLine(number, file);
  }
  // Into the buffer; only when it fills up is a call of the system made.
  void putAcross(Int16 number, OpenFile& file, std::string_view bytes);
  void endLine(Int16 number, OpenFile& file);
  void flushBuffer(Int16 number, OpenFile& file);
  // Writes the buffer's 512 bytes, and copies what a line put past them to
  // the front.
  void writeFullBuffer(Int16 number, OpenFile& file);
  void writeHeld(Int16 number, OpenFile& file, std::size_t count);

  platform::Disk& disk_;
  platform::Handles& handles_;
  // Indexed by file number; 0 is never used.
  std::array<std::unique_ptr<OpenFile>, 256> files_;
};

}  // namespace quild
