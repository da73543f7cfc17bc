/*
 * Folds letters by their ASCII codes rather than by a locale, so bytes above 7Fh, such as accented
 * letters in a DOS code page, stay unchanged and match only themselves.
 */
#include "command/Letters.h"

namespace quild::command {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

}  // namespace

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

}  // namespace quild::command
