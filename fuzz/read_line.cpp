// readLine over arbitrary bytes as a disk file. The first byte of the input
// chooses the reading: its low seven bits how many lines are read (0: all of
// them, with atEnd asked before each), bit 7 whether atEnd is asked before
// each line; the other bytes are the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/Checks.h"
#include "fuzz/ScratchDrive.h"
#include "runtime/RunContext.h"

using namespace quild;
using fuzz::failureOf;
using fuzz::promise;

namespace {

constexpr std::size_t kLongestLine = 32766;
const Int16 kFile(1);

// The reading rules, one byte at a time, as plainly as they can be put: the
// lines of the file as the program must deliver them. A file's first line end
// decides its kind: a CR makes it a DOS file (CR or CR LF ends a line, an LF
// stays in it, and so does a CR that directly follows LFs), an LF a Linux file
// (LF ends a line, taking a CR right before it along). NUL is dropped, and a
// 1Ah where a line would begin ends the data; inside a line it is a code.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::string_view data) : data_(data) {}

  // The next line and whether it would be longer than a line can be.
  // 1Ah where a line would begin ends the data.
  bool atEnd() {
    if (pos_ < data_.size() && data_[pos_] == '\x1a') data_ = data_.substr(0, pos_);
    return pos_ == data_.size();
  }

  std::string next(bool& tooLong) {
    std::string line;
    bool afterLineFeed = false;
    while (pos_ < data_.size()) {
      const char c = data_[pos_++];
      if (c == '\n' && kind_ != Kind::Dos) {
        kind_ = Kind::Unix;
        break;
      }
      if (c == '\r' && endsLine(afterLineFeed)) break;
      if (c == '\0') continue;
      line += c;
      afterLineFeed = c == '\n';
    }
    tooLong = line.size() > kLongestLine;
    return line;
  }

 private:
  enum class Kind { Unknown, Dos, Unix };

  bool endsLine(bool afterLineFeed) {
    const bool lineFeed = pos_ < data_.size() && data_[pos_] == '\n';
    if (kind_ == Kind::Unix) {
      if (lineFeed) ++pos_;
      return lineFeed;
    }
    if (afterLineFeed) return false;
    kind_ = Kind::Dos;
    if (lineFeed) ++pos_;
    return true;
  }

  std::string_view data_;
  std::size_t pos_ = 0;
  Kind kind_ = Kind::Unknown;
};

void checkLine(const Text& line) {
  const std::string_view text = line.view();
  promise(text.size() <= kLongestLine, "a line has at most 32,766 characters");
  promise(text.find('\0') == std::string_view::npos, "NUL is never delivered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size == 0) return 0;
  const unsigned wanted = input[0] & 0x7fu;
  const bool askAtEnd = wanted == 0 || (input[0] & 0x80u) != 0;
  const std::string_view file(reinterpret_cast<const char*>(input + 1), size - 1);

  auto& drive = fuzz::ScratchDrive::instance();
  drive.write("INPUT.TXT", file);
  RunContext run(drive.roles(), {}, {});
  run.files.openForReading(Text("INPUT.TXT"), kFile);

  ReferenceReader reference(file);
  std::size_t total = 0;

  for (unsigned n = 0; wanted == 0 || n < wanted; ++n) {
    if (askAtEnd) {
      const int end = run.files.atEnd(kFile).value();
      promise(end == 0 || end == -1, "atEnd gives -1 or 0");
      promise((end == -1) == reference.atEnd(), "atEnd is -1 exactly when the data is used up");
      if (end == -1) {
        promise(failureOf([&] { run.files.readLine(kFile); }) == 62, "readLine after atEnd -1 fails with 62");
        break;
      }
    }
    const bool used = reference.atEnd();
    bool tooLong = false;
    const std::string expected = used ? std::string() : reference.next(tooLong);
    Text line;
    const int failure = failureOf([&] { line = run.files.readLine(kFile); });
    if (failure != 0) {
      promise(failure == 5 || failure == 14 || failure == 62, "readLine fails only with 5, 14 or 62");
      if (failure == 62) promise(used, "62 only when the data is used up");
      if (failure == 5) promise(tooLong, "5 only for a line over 32,766 characters");
      break;
    }
    promise(!used, "a file whose data is used up gives no further line");
    promise(!tooLong, "a line over 32,766 characters is refused");
    checkLine(line);
    promise(line.view() == expected, "each line is the one the reading rules give");
    total += line.size();
    promise(total <= file.size(), "the lines together are never longer than the file");
  }
  run.files.closeFile(kFile);
  return 0;
}
