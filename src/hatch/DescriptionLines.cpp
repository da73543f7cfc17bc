#include "hatch/DescriptionLines.h"

#include "hatch/Words.h"

namespace quild::hatch {

namespace {

constexpr std::size_t kDescText = 80 - 2 - std::string_view("Desc ").size();
constexpr std::size_t kLdescText = 256 - 2 - std::string_view("Ldesc ").size();

// The words in lines of at most `width` bytes, a blank between two words of a
// line; a word longer than `width` takes lines of its own, the last piece
// shared with what follows.
std::vector<std::string> fill(const std::vector<std::string_view>& words, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (auto word : words) {
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    for (; word.size() > width; word.remove_prefix(width)) lines.emplace_back(word.substr(0, width));
    line = std::string(word);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

DescriptionLines descriptionLines(std::string_view description) {
  const auto words = splitWords(description);
  DescriptionLines lines;
  auto descLines = fill(words, kDescText);
  if (descLines.empty()) return lines;
  lines.desc = std::move(descLines.front());
  if (descLines.size() > 1) lines.ldesc = fill(words, kLdescText);
  return lines;
}

}  // namespace quild::hatch
