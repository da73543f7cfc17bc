#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/Int16.h"

namespace quild {

// A text of 0 to 32,767 eight-bit codes with value semantics; NUL is an
// ordinary code. Growing past the limit is "Illegal function call"; running
// out of memory for a text is "Out of string space".
class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() = default;
  Text(const char* literal) : Text(std::string_view(literal)) {}
  explicit Text(std::string_view bytes);

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  Int16 length() const { return Int16(static_cast<std::int16_t>(bytes_.size())); }
  std::string_view view() const { return bytes_; }
  const std::string& bytes() const { return bytes_; }
  // Zero-based byte access for loops over the text.
  unsigned char at(std::size_t index) const { return static_cast<unsigned char>(bytes_[index]); }

  void append(const Text& other) { append(other.view()); }
  void append(std::string_view bytes);
  void append(const char* bytes) { append(std::string_view(bytes)); }
  void append(char code);
  void clear() { bytes_.clear(); }

  friend bool operator==(const Text&, const Text&) = default;

 private:
  std::string bytes_;
};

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
