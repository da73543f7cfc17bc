#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/Host.h"
#include "text/Int16.h"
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
  void writeLine(Int16 number, const Text& text);
  void closeFile(Int16 number);
  // At every end of the run: what is waiting is written, errors or not.
  void closeAll();
  bool holdsOpen(const Text& normalisedName) const;

 private:
  enum class Mode { Reading, Writing };
  struct OpenFile {
    Mode mode;
    int handle;
    bool device;
    Text name;
    std::array<char, kBufferSize> buffer;
    std::size_t held = 0;
    std::size_t next = 0;
    bool ended = false;
    int putBack = -1;
    bool emptyPending = true;
  };

  OpenFile& fileFor(Int16 number);
  Text checkedName(const Text& name, Int16 number) const;
  void enter(Int16 number, Mode mode, const platform::OpenResult& opened, const Text& name);
  bool nextByte(OpenFile& file, unsigned char& byte);
  void flushBuffer(Int16 number, OpenFile& file);
  [[noreturn]] void failTransfer(platform::DosError error) const;

  platform::Host& host_;
  std::map<std::int16_t, OpenFile> files_;
};

}  // namespace quild
