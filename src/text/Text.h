#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/Int16.h"

namespace quild {

// Every allocation for a text goes through here, so that no memory for it
// ends the run with "Out of string space" rather than a crash.
template <typename Action>
void withTextMemory(Action action) {
  try {
    action();
  } catch (const std::bad_alloc&) {
    raise(Error::OutOfStringSpace);
  } catch (const std::length_error&) {
    raise(Error::OutOfStringSpace);
  }
}

// A text of 0 to 32,767 eight-bit codes with value semantics; NUL is an
// ordinary code. Growing past the limit is "Illegal function call"; running
// out of memory for a text is "Out of string space".
class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() = default;
  Text(const char* literal) : Text(std::string_view(literal)) {}
  explicit Text(std::string_view bytes);
  explicit Text(std::string&& bytes);

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  Int16 length() const { return Int16(static_cast<std::int16_t>(bytes_.size())); }
  std::string_view view() const { return bytes_; }
  const std::string& bytes() const { return bytes_; }
  // Zero-based byte access for loops over the text.
  unsigned char at(std::size_t index) const { return static_cast<unsigned char>(bytes_[index]); }

  void append(const Text& other) { append(other.view()); }
  // Inline, since words and lines are built from short runs many times a line.
  void append(std::string_view bytes) {
    if (bytes_.size() + bytes.size() > kMaxLength) raise(Error::IllegalFunctionCall);
    if (bytes_.capacity() - bytes_.size() >= bytes.size()) {
      bytes_.append(bytes);  // no memory to find
    } else {
      withTextMemory([&] { bytes_.append(bytes); });
    }
  }
  void append(const char* bytes) { append(std::string_view(bytes)); }
  void append(char code) { append(std::string_view(&code, 1)); }
  // Replaces the text, keeping its storage.
  void assign(std::string_view bytes) {
    if (bytes.size() > kMaxLength) raise(Error::IllegalFunctionCall);
    withTextMemory([&] { bytes_.assign(bytes); });
  }
  void clear() { bytes_.clear(); }

  friend bool operator==(const Text&, const Text&) = default;

 private:
  std::string bytes_;
};

// The position of the first code below `limit` (1 to 128) in `bytes`, or the
// size of `bytes` when none is; for scans that pass over ordinary text.
inline std::size_t findBelow(std::string_view bytes, unsigned char limit) {
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight codes at a time. In word - ones * limit a code below `limit` gets
    // its top bit set while ~word keeps it (codes from 80h up never do); a
    // borrow only spills upward from such a code, so the lowest bit set marks
    // the first one exactly.
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kTops = 0x8080808080808080;
    for (; at + 8 <= bytes.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, sizeof word);
      if (const std::uint64_t marks = (word - kOnes * limit) & ~word & kTops; marks != 0) {
        return at + static_cast<std::size_t>(std::countr_zero(marks) / 8);
      }
    }
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= limit) ++at;
  return at;
}

Text concat(const Text& a, const Text& b);
bool textEquals(const Text& a, const Text& b);
Int16 textLength(const Text& s);
Text charText(Int16 code);
Text leftPart(const Text& s, Int16 n);
Text rightPart(const Text& s, Int16 n);
Text midPart(const Text& s, Int16 start, Int16 n);
Text blanks(Int16 n);
Text upperCase(const Text& s);
Text trimLeft(const Text& s);
Text trimRight(const Text& s);

}  // namespace quild
