#pragma once

#include <string>
#include <string_view>

namespace quild::platform {

// Letter case as DOS knows it: only a to z and A to Z have a case.
constexpr char dosUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

inline std::string dosUpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = dosUpper(c);
  return upper;
}

inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (dosUpper(a[i]) != dosUpper(b[i])) return false;
  }
  return true;
}

}  // namespace quild::platform
