#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Host.h"
#include "text/Int16.h"
#include "text/ShortCopy.h"
#include "text/Text.h"

namespace quild {

// The run's open files, each under a file number from 1 to 255, read or
// written a line at a time through a 512-byte buffer.
class TextFiles {
 public:
  static constexpr std::size_t kBufferSize = 512;
  static constexpr std::size_t kLongestLine = 32766;

  explicit TextFiles(platform::Host& host);
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  Int16 nextFileNumber() const;
  void openForReading(const Text& name, Int16 number);
  void openForWriting(const Text& name, Int16 number);
  Int16 atEnd(Int16 number);
  Text readLine(Int16 number);
  // The same into `line`, whose storage is kept from line to line.
  void readLine(Int16 number, Text& line);
  void writeLine(Int16 number, const Text& text);
  // The pieces (strings, views or literals) one after the other, as one
  // line. The pieces are put one by one in the caller's code, so that the
  // copy of a piece of fixed length takes the same way every time.
  template <typename... Pieces>
  void writeLine(Int16 number, const Pieces&... pieces) {
    OpenFile& file = fileToWrite(number);
    (put(number, file, std::string_view(pieces)), ...);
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
    std::array<char, kBufferSize> buffer;
    std::size_t held = 0;
    std::size_t next = 0;
    bool ended = false;
    LineEnds lineEnds = LineEnds::Unknown;
  };

  OpenFile& fileFor(Int16 number);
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
  OpenFile& fileToWrite(Int16 number);
  // Into the buffer; only when it fills up is a call of the system made.
  void put(Int16 number, OpenFile& file, std::string_view bytes) {
    if (bytes.size() > kBufferSize - file.held) return putAcross(number, file, bytes);
    copyShort(file.buffer.data() + file.held, bytes);
    file.held += bytes.size();
  }
  void putAcross(Int16 number, OpenFile& file, std::string_view bytes);
  void endLine(Int16 number, OpenFile& file);
  void flushBuffer(Int16 number, OpenFile& file);
  [[noreturn]] void failTransfer(platform::DosError error) const;

  platform::Host& host_;
  // Indexed by file number; 0 is never used.
  std::array<std::unique_ptr<OpenFile>, 256> files_;
};

}  // namespace quild
