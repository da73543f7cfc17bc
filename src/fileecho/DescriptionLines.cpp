#include "fileecho/DescriptionLines.h"

#include "fileecho/Words.h"

namespace quild::fileecho {

namespace {

constexpr std::size_t kDescText = 80 - 2 - std::string_view("Desc ").size();
constexpr std::size_t kLdescText = 256 - 2 - std::string_view("Ldesc ").size();

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that `lead` begins; 1 for any other byte.
std::size_t sequenceLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
  return byte >= 0xC2 ? 2 : 1;
}

// How much of `word` (longer than `width`) the first piece takes: `width`
// bytes, less the start of a UTF-8 sequence that would be split. Bytes that
// form no such sequence (letters of a DOS code page) are cut anywhere.
std::size_t pieceLength(std::string_view word, std::size_t width) {
  for (std::size_t back = 1; back <= 3 && back < width; ++back) {
    const std::size_t start = width - back;
    if (continuationByte(word[start])) continue;
    const std::size_t length = sequenceLength(word[start]);
    if (length <= back || start + length > word.size()) return width;
    for (std::size_t at = width; at < start + length; ++at) {
      if (!continuationByte(word[at])) return width;
    }
    return start;
  }
  return width;
}

// The words in lines of at most `width` bytes, a blank between two words of a
// line; a word longer than `width` takes lines of its own, the last piece
// shared with what follows, and no piece ends inside a UTF-8 sequence.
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
    while (word.size() > width) {
      const std::size_t piece = pieceLength(word, width);
      lines.emplace_back(word.substr(0, piece));
      word.remove_prefix(piece);
    }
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

}  // namespace quild::fileecho
