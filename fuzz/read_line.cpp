// readLine over arbitrary bytes as a disk file. The first byte of the input
// chooses the reading: its low seven bits how many lines are read (0: all of
// them, with atEnd asked before each), bit 7 whether atEnd is asked before
// each line; the other bytes are the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/Checks.h"
#include "fuzz/ScratchDrive.h"
#include "process/RunContext.h"

using namespace quild;
using fuzz::failureOf;
using fuzz::promise;

namespace {

constexpr std::size_t kLongestLine = 32766;
const Int16 kFile(1);

// Follows the lines through the bytes the file delivers, NULs removed: each
// line must stand at the current position and end at a CR that does not
// follow an LF, or at the end of the data; an LF right after that CR is taken
// with it. A NUL between the CR and the LF may keep them apart, so with NULs
// in the file such an LF may also begin the next line.
class LineWalk {
 public:
  LineWalk(std::string_view bytes, bool withNuls) : bytes_(bytes), withNuls_(withNuls) {}

  // Where the next line may begin: after the LF, or at it.
  std::size_t start() const { return pos_ + (openLf_ ? 1 : 0); }
  bool consumed() const { return start() == bytes_.size(); }
  bool mayBeConsumed() const { return pos_ == bytes_.size() || consumed(); }

  void take(std::string_view line) {
    std::size_t from = start();
    if (openLf_ && !fits(from, line)) from = pos_;
    promise(bytes_.substr(from, line.size()) == line, "a line is the next bytes of the file, without NULs");
    const std::size_t end = from + line.size();
    promise(end == bytes_.size() || bytes_[end] == '\r', "a line ends at a CR or at the end of the data");
    if (end == bytes_.size()) {
      pos_ = end;
      openLf_ = false;
      return;
    }
    promise(line.empty() || line.back() != '\n', "a CR that follows an LF stays in the line");
    pos_ = end + 1;
    openLf_ = pos_ < bytes_.size() && bytes_[pos_] == '\n';
    if (openLf_ && !withNuls_) {
      ++pos_;
      openLf_ = false;
    }
  }

  // For error 5: how long the next line can be.
  std::size_t longestPending() const { return std::max(pendingLength(start()), pendingLength(pos_)); }

 private:
  bool fits(std::size_t from, std::string_view line) const {
    const std::size_t end = from + line.size();
    return bytes_.substr(from, line.size()) == line && (end == bytes_.size() || bytes_[end] == '\r');
  }

  // The length of the line that begins at `from`, up to its ending CR.
  std::size_t pendingLength(std::size_t from) const {
    std::size_t end = from;
    while (end < bytes_.size() && !(bytes_[end] == '\r' && (end == from || bytes_[end - 1] != '\n'))) ++end;
    return end - from;
  }

  std::string_view bytes_;
  bool withNuls_;
  std::size_t pos_ = 0;
  bool openLf_ = false;
};

void checkLine(const Text& line) {
  const std::string_view text = line.view();
  promise(text.size() <= kLongestLine, "a line has at most 32,766 characters");
  promise(text.find('\0') == std::string_view::npos, "NUL is never delivered");
  promise(text.find('\x1a') == std::string_view::npos, "1Ah is never delivered from a disk file");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') promise(i > 0 && text[i - 1] == '\n', "a CR in a line directly follows an LF");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size == 0) return 0;
  const unsigned wanted = input[0] & 0x7fu;
  const bool askAtEnd = wanted == 0 || (input[0] & 0x80u) != 0;
  const std::string_view file(reinterpret_cast<const char*>(input + 1), size - 1);

  auto& drive = fuzz::ScratchDrive::instance();
  drive.write("INPUT.TXT", file);
  RunContext run(drive.host());
  run.files.openForReading(Text("INPUT.TXT"), kFile);

  const std::string_view data = file.substr(0, file.find('\x1a'));
  std::string delivered;
  for (const char c : data) {
    if (c != '\0') delivered += c;
  }
  const bool withNuls = delivered.size() != data.size();
  LineWalk walk(delivered, withNuls);
  std::size_t total = 0;

  for (unsigned n = 0; wanted == 0 || n < wanted; ++n) {
    if (askAtEnd) {
      const int end = run.files.atEnd(kFile).value();
      promise(end == 0 || end == -1, "atEnd gives -1 or 0");
      if (withNuls) {
        if (end == -1) promise(walk.mayBeConsumed(), "atEnd is -1 only when the data is used up");
      } else {
        promise((end == -1) == walk.consumed(), "atEnd is -1 exactly when the data is used up");
      }
      if (end == -1) {
        promise(failureOf([&] { run.files.readLine(kFile); }) == 62, "readLine after atEnd -1 fails with 62");
        break;
      }
    }
    Text line;
    const int failure = failureOf([&] { line = run.files.readLine(kFile); });
    if (failure != 0) {
      promise(failure == 5 || failure == 14 || failure == 62, "readLine fails only with 5, 14 or 62");
      if (failure == 62) promise(walk.mayBeConsumed(), "62 only when the data is used up");
      if (failure == 5) promise(walk.longestPending() > kLongestLine, "5 only for a line over 32,766 characters");
      break;
    }
    promise(withNuls || !walk.consumed(), "a file whose data is used up gives no further line");
    checkLine(line);
    walk.take(line.view());
    total += line.size();
    promise(total <= file.size(), "the lines together are never longer than the file");
  }
  run.files.closeFile(kFile);
  return 0;
}
