/*
 * Splits text into words and joins words with single blanks.
 */
#include "fileecho/Words.h"

namespace quild::fileecho {

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed, and would separate
// words.
bool separates(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

}  // namespace

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    if (separates(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && !separates(text[at])) ++at;
    // The words are views into `text`, which must outlive them.
    words.push_back(text.substr(start, at - start));
  }
  return words;
}

std::string joinWords(std::span<const std::string_view> words) {
  std::string text;
  for (const auto word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

}  // namespace quild::fileecho
