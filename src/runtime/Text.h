#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Int16.h"
#include "runtime/PaddedBytes.h"

namespace quild {

// A text of 0 to 32,767 bytes with value semantics; NUL is an
// ordinary byte. Growing past the limit is "Illegal function call"; running
// out of memory for a text is "Out of string space". Its storage reaches
// kSlack bytes past its end (PaddedBytes).
class Text {
 public:
  static constexpr std::size_t kMaxLength = 32767;

  Text() noexcept = default;
  Text(const char* literal) : Text(std::string_view(literal)) {}
  explicit Text(std::string_view bytes) { bytes_.assign(bytes); }
  explicit Text(const std::string& bytes) : Text(std::string_view(bytes)) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  Int16 length() const { return Int16(static_cast<std::int16_t>(bytes_.size())); }
  std::string_view view() const { return bytes_.view(); }
  PaddedPart part() const { return bytes_.part(); }
  std::string bytes() const { return std::string(view()); }
  // Zero-based byte access for loops over the text.
  unsigned char at(std::size_t index) const { return static_cast<unsigned char>(view()[index]); }

  void append(const Text& other) {
    if (&other == this) return bytes_.append(other.view());
    bytes_.append(other.part());
  }
  // Inline, since words and lines are built from short runs many times a line.
  void append(std::string_view bytes) { bytes_.append(bytes); }
  void append(PaddedPart bytes) { bytes_.append(bytes); }
  void append(const char* bytes) { append(std::string_view(bytes)); }
  void append(char code) { bytes_.append(code); }
  // Replaces the text, keeping its storage.
  void assign(std::string_view bytes) { bytes_.assign(bytes); }
  // The same from storage that is not this text's own.
  void assign(PaddedPart bytes) { bytes_.assign(bytes); }
  void clear() { bytes_.clear(); }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }

 private:
  PaddedBytes<kMaxLength> bytes_;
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
