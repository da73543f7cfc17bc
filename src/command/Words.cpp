/*
 * Trims and splits text at blanks. The trimming functions return views into the caller's text,
 * while splitWords copies its words.
 */
#include "command/Words.h"

namespace quild::command {

std::string_view skipBlanks(std::string_view text) {
  const auto start = text.find_first_not_of(kBlank);
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view trimBlanks(std::string_view text) {
  text = skipBlanks(text);
  // For blank text the search gives npos, and npos + 1 wraps to 0: the result is empty.
  return text.substr(0, text.find_last_not_of(kBlank) + 1);
}

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  for (text = skipBlanks(text); !text.empty(); text = skipBlanks(text)) {
    const auto end = text.find(kBlank);
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  }
  return words;
}

}  // namespace quild::command
